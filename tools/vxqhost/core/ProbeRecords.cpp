#include "vxqhost/core/ProbeRecords.h"

#include <cstdio>
#include <utility>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/Commands.h"

namespace vxq::host {

namespace {

// "0xC0000005".
std::string Status(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace

std::string ProbeRecord(std::string_view key, std::string_view kind, std::string_view text) {
  std::string record = std::string(key) + std::string(kind);
  if (!text.empty()) record += " " + std::string(text);
  // Runs over the finished record, before its own line end is added, so a multi-line reason cannot
  // split into two records.
  for (char& c : record)
    if (c == '\n' || c == '\r') c = ' ';
  return record + '\n';
}

ProbeReport ReadProbeRecords(const std::vector<std::string>& records, std::string before) {
  ProbeReport report;
  report.lastStep = std::move(before);
  for (const std::string& record : records) {
    const std::size_t space = record.find(' ');
    const std::string kind = record.substr(0, space);
    const std::string text = space == std::string::npos ? "" : record.substr(space + 1);
    if (kind == "step") {
      report.lastStep = text;
      report.steps.push_back(text);
    }
    if (kind == "fail") report.failures.push_back(text);
    if (kind == "untried") report.untried = true;
    if (kind == "end") report.ended = true;
  }
  return report;
}

namespace {

// What the debugger saw of a probe's work, in the order it must come.
struct Witness {
  std::uint32_t steps = 0;  // the step signals, each numbered as the one before plus one
  bool inOrder = true;      // ... which they were
  std::optional<Witnessed> end;
  bool loaded = false;    // the plug-in's file mapped during the first step
  bool unloaded = false;  // ... and that module unloaded during the last
};

Witness ReadWitness(const std::vector<Witnessed>& witnessed, const FileId& plugin) {
  Witness witness;
  std::optional<std::uint32_t> base;  // the plug-in's, once mapped
  for (const Witnessed& seen : witnessed) {
    if (witness.end) break;  // nothing after the end counts
    switch (seen.kind) {
      case Witnessed::Kind::kSignal:
        if (seen.signal == SignalKind::kEnd) {
          witness.end = seen;
          break;
        }
        if (seen.steps != witness.steps + 1) witness.inOrder = false;
        ++witness.steps;
        // A module that stayed loaded past the step after its unloading
        // was not unloaded by that step.
        witness.unloaded = false;
        break;
      case Witnessed::Kind::kLoaded:
        if (witness.steps == 1 && !base && seen.file && *seen.file == plugin) {
          base = seen.base;
          witness.loaded = true;
        }
        break;
      case Witnessed::Kind::kUnloaded:
        if (base && seen.base == *base) witness.unloaded = true;
        break;
    }
  }
  return witness;
}

}  // namespace

Verdict JudgeProbe(const ChildRun& run, unsigned timeoutSeconds, const FileId& plugin) {
  Verdict verdict;
  if (!run.startError.empty()) {
    verdict.reasons.push_back(run.startError);
    return verdict;
  }
  const ProbeReport report = ReadProbeRecords(run.records, EncodeUtf8(Say(Msg::kStepStarting)));
  const Witness witness = ReadWitness(run.witnessed, plugin);
  // The step the debugger saw it in, by the name the records give it.
  const std::string step = witness.steps == 0 ? EncodeUtf8(Say(Msg::kStepStarting))
                           : witness.steps <= report.steps.size() ? report.steps[witness.steps - 1]
                                                                  : report.lastStep;
  for (const std::string& failure : report.failures) verdict.reasons.push_back(ShownBytes(failure));
  verdict.untried = report.untried;
  if (run.crash != 0) {
    // Status gives "0x" and the digits; the message has its own "0x".
    const std::u16string exception = Say(Msg::kExceptionCode, {Ascii(Status(run.crash).substr(2))});
    verdict.reasons.push_back(
        Say(run.crashedElsewhere ? Msg::kThreadCrashedDuring : Msg::kStepCrashed,
            {ShownBytes(step), exception}));
  } else if (run.timedOut) {
    verdict.reasons.push_back(
        Say(Msg::kStepTimedOut, {ShownBytes(step), Ascii(std::to_string(timeoutSeconds))}));
  } else if (!witness.end) {
    verdict.reasons.push_back(
        Say(Msg::kStepEnded, {ShownBytes(step), Ascii(Status(run.exitCode))}));
  } else if (!report.ended || !witness.inOrder || witness.end->steps != witness.steps ||
             witness.steps != report.steps.size() ||
             witness.end->faults != report.failures.size() ||
             (!witness.loaded && report.failures.empty())) {
    verdict.reasons.push_back(Say(Msg::kProbeReportNotSeen));
  } else if (witness.loaded && !witness.unloaded) {
    verdict.reasons.push_back(Say(Msg::kModuleStayedLoaded));
  } else if (run.exitCode !=
             static_cast<std::uint32_t>(verdict.reasons.empty() ? kExitDone : kExitFaults)) {
    verdict.reasons.push_back(Say(Msg::kEndedAfterWork, {Ascii(Status(run.exitCode))}));
  }
  verdict.passed = verdict.reasons.empty();
  return verdict;
}

}  // namespace vxq::host
