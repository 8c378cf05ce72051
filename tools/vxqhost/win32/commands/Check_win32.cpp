// vxqhost check PLUGIN: the host's side of the interface, tried on any
// plug-in. Every rule (CheckRules_win32.h) runs as "vxqhost check-probe
// RULE PLUGIN" in a child process of its own, all of them at once; the
// parent only collects what they report on their own channels
// (ChildProcess_win32.h) and how they end, so a plug-in that crashes, hangs
// or ends the process shows as a failed row instead of taking the checker
// with it, nothing it prints counts, and one rule's damage (a corrupted
// heap, a half-made record) cannot touch another's.
#include <windows.h>

#include <string>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Pe_win32.h"
#include "host/win32/PluginModule_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/CheckTable.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/ProbeRecords.h"
#include "vxqhost/win32/commands/CheckRules_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/worker/ChildProcess_win32.h"

namespace vxq::host {

namespace {

// The file at `path` as the system tells it from others; nothing matches
// an empty one.
FileId FileIdOf(const std::u16string& path) {
  FileId id;
  const UniqueHandle file(CreateFileW(W(path), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return id;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(file.get(), &information))
    id = {information.dwVolumeSerialNumber,
          static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
  return id;
}

}  // namespace

int RunCheck(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);
  const std::u16string& given = line.operands[0];
  const std::u16string path = SystemPath(given);
  // What is no DLL at all is refused as `info` refuses it.
  if (const std::optional<std::u16string> why = NotAModuleFile(path))
    return Refuse(given + u" " + *why);

  const std::span<const CheckRule> rules = CheckRules();
  std::vector<std::u16string> probes;
  for (const CheckRule& rule : rules) {
    std::u16string arguments = u"check-probe ";
    if (line.locale) arguments += u"--locale " + QuoteArgument(*line.locale) + u" ";
    probes.push_back(arguments + Ascii(rule.name) + u" " + QuoteArgument(path));
  }
  const FileId plugin = FileIdOf(path);
  const std::vector<ChildRun> runs =
      RunReportingChildren(ProgramPath(), probes, line.timeoutSeconds * 1000);

  // The table: a row per rule, its reasons below it.
  std::u16string out = Say(Msg::kChecking, {given}) + u"\n";
  std::size_t failed = 0;
  bool loads = true;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const CheckRule& rule = rules[i];
    const Verdict verdict = JudgeProbe(runs[i], line.timeoutSeconds, plugin);
    const bool loadRule = i == 0;
    if (loadRule) loads = verdict.passed;
    if (!loadRule && !loads) {
      out += RuleRows(RuleMark::kNotTried, Ascii(rule.name), Say(Msg::kNotTried));
      continue;
    }
    if (verdict.passed && verdict.untried) {
      out += RuleRows(RuleMark::kNotTried, Ascii(rule.name), Say(Msg::kNotTriedNoOperations));
      continue;
    }
    if (!verdict.passed) ++failed;
    out += RuleRows(verdict.passed ? RuleMark::kKept : RuleMark::kFailed, Ascii(rule.name),
                    Say(rule.meaning), verdict.reasons);
  }
  const std::string count = std::to_string(rules.size());
  out += (!loads        ? Say(Msg::kModuleDoesNotLoad)
          : failed == 0 ? Say(Msg::kAllRulesKept, {Ascii(count)})
                        : Say(Msg::kRulesFailed, {Ascii(std::to_string(failed)), Ascii(count)})) +
         u"\n";
  if (!WriteOut(out)) return OutputFailed();
  return !loads ? kExitUsage : failed == 0 ? kExitDone : kExitFaults;
}

}  // namespace vxq::host
