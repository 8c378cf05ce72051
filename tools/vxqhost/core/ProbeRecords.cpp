/*
 * Turns a probe's progress into single-line records, folds the parsed records into a report, and
 * judges the run from that report together with how the process ended. ProbeRecord writes the form
 * "key, kind, space, text"; ReadProbeRecords expects it with key and line end already removed.
 * JudgeProbe joins the two, and an empty list of reasons is what makes a verdict pass.
 */
#include "ProbeRecords.h"

#include <cstdio>
#include <utility>

#include "Commands.h"
#include "Messages.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::Msg;
using vxq::host::Say;
using vxq::host::ShownBytes;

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
    // Without a space, find gives npos: substr then takes the whole record as the kind, and the
    // text stays empty. "step a b" splits at the first space into "step" and "a b".
    const std::size_t space = record.find(' ');
    const std::string kind = record.substr(0, space);
    const std::string text = space == std::string::npos ? "" : record.substr(space + 1);
    if (kind == "step") report.lastStep = text;
    if (kind == "fail") report.failures.push_back(text);
    if (kind == "untried") report.untried = true;
    if (kind == "end") report.ended = true;
  }
  return report;
}

// Reported failures come first, then at most one reason for the way the process ended. The order
// of the tests matters: a crashed or timed-out probe normally lacks its "end" record too, and must
// get the more exact reason.
Verdict JudgeProbe(const ChildRun& run, unsigned timeoutSeconds) {
  Verdict verdict;
  if (!run.startError.empty()) {
    verdict.reasons.push_back(run.startError);
    return verdict;
  }
  const ProbeReport report =
      ReadProbeRecords(run.records, vxq::host::EncodeUtf8(Say(Msg::kStepStarting)));
  const std::string& step = report.lastStep;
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
  } else if (!report.ended) {
    verdict.reasons.push_back(
        Say(Msg::kStepEnded, {ShownBytes(step), Ascii(Status(run.exitCode))}));
  } else if (run.exitCode !=
             static_cast<std::uint32_t>(verdict.reasons.empty() ? kExitDone : kExitFaults)) {
    verdict.reasons.push_back(Say(Msg::kEndedAfterWork, {Ascii(Status(run.exitCode))}));
  }
  verdict.passed = verdict.reasons.empty();
  return verdict;
}

}  // namespace vxqhost
