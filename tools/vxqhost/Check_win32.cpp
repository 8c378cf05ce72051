// vxqhost check PLUGIN: the host's side of the interface, tried on any
// plug-in. Every rule (CheckRules_win32.h) runs as "vxqhost check-probe
// RULE PLUGIN" in a child process of its own, all of them at once; the
// parent only collects what they write and how they end, so a plug-in that
// crashes or hangs shows as a failed row instead of taking the checker with
// it, and one rule's damage (a corrupted heap, a half-made record) cannot
// touch another's.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CheckProbe_win32.h"
#include "CheckRules_win32.h"
#include "ChildProcess_win32.h"
#include "Commands.h"
#include "Console_win32.h"
#include "Paths_win32.h"
#include "PluginSet_win32.h"
#include "Plugin_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::DecodeUtf8;
using vxq::host::EncodeUtf8;
using vxq::host::Plugin;
using vxq::host::ProgramPath;
using vxq::host::W;

namespace {

// How long the probes may take together before the ones still running are
// ended and their rows fail.
constexpr DWORD kProbeTimeoutMs = 60000;

struct Verdict {
  bool passed = false;
  std::vector<std::u16string> reasons;
};

// A rule's verdict from its probe's findings (only the lines that begin
// with kProbeMark are kept) and how the probe ended: kept when the probe
// said "pass", reported no fault and exited with 0.
Verdict Judge(const ChildRun& run) {
  Verdict verdict;
  if (!run.startError.empty()) {
    verdict.reasons.push_back(run.startError);
    return verdict;
  }
  const std::string mark = kProbeMark;
  bool passLine = false;
  std::size_t from = 0;
  while (from < run.kept.size()) {
    std::size_t end = run.kept.find('\n', from);
    if (end == std::string::npos) end = run.kept.size();
    const std::string finding = run.kept.substr(from + mark.size(), end - from - mark.size());
    from = end + 1;
    if (finding == "pass") {
      passLine = true;
    } else if (finding.compare(0, 5, "fail:") == 0) {
      std::u16string reason;
      std::size_t bad = 0;
      if (!DecodeUtf8(finding.substr(5), reason, bad)) reason = Ascii(finding.substr(5));
      verdict.reasons.push_back(reason);
    }
  }
  if (run.timedOut) {
    verdict.reasons.push_back(
        Ascii("did not finish within " + std::to_string(kProbeTimeoutMs / 1000) + " s"));
  } else if (verdict.reasons.empty() && !(passLine && run.exitCode == 0)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(run.exitCode));
    verdict.reasons.push_back(
        Ascii(std::string("the probe ended with status ") + code + " without a finding"));
  }
  verdict.passed = verdict.reasons.empty();
  return verdict;
}

std::u16string Padded(const char* text, std::size_t width) {
  std::u16string padded = Ascii(text);
  padded.resize(padded.size() < width ? width : padded.size() + 1, u' ');
  return padded;
}

}  // namespace

int RunCheck(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);
  const std::u16string& given = line.operands[0];
  const std::u16string path = vxq::host::SystemPath(given);
  switch (vxq::host::KindOf(path)) {
    case vxq::host::PathKind::kMissing: return Refuse(given + u" does not exist");
    case vxq::host::PathKind::kFolder: return Refuse(given + u" is a folder, not a plug-in");
    case vxq::host::PathKind::kFile: break;
  }

  const std::span<const CheckRule> rules = CheckRules();
  std::vector<std::u16string> probes;
  for (const CheckRule& rule : rules) {
    std::u16string arguments = u"check-probe ";
    if (line.locale) arguments += u"--locale " + QuoteArgument(*line.locale) + u" ";
    probes.push_back(arguments + Ascii(rule.name) + u" " + QuoteArgument(path));
  }
  const std::vector<ChildRun> runs =
      RunChildren(ProgramPath(), probes, kProbeMark, kProbeTimeoutMs);

  // The table: a row per rule, its reasons below it.
  std::u16string out = u"Checking " + given + u"\n";
  std::size_t failed = 0;
  bool loads = true;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const CheckRule& rule = rules[i];
    const Verdict verdict = Judge(runs[i]);
    const bool loadRule = i == 0;
    if (loadRule) loads = verdict.passed;
    if (!loadRule && !loads) {
      out += u"  --    " + Padded(rule.name, 9) + u"not tried: the module does not load\n";
      continue;
    }
    if (!verdict.passed) ++failed;
    out += (verdict.passed ? u"  ok    " : u"  FAIL  ") + Padded(rule.name, 9) +
           Ascii(rule.meaning) + u"\n";
    for (const std::u16string& reason : verdict.reasons) out += u"          - " + reason + u"\n";
  }
  const std::string count = std::to_string(rules.size());
  out += !loads        ? Ascii("The module does not load; no other rule was tried.\n")
         : failed == 0 ? Ascii("All " + count + " rules kept.\n")
                       : Ascii(std::to_string(failed) + " of " + count + " rules failed.\n");
  if (!WriteOut(out)) return OutputFailed();
  return !loads ? kExitUsage : failed == 0 ? kExitDone : kExitLeft;
}

}  // namespace vxqhost
