// vxqhost check PLUGIN: the host's side of the interface, tried on any
// plug-in. Every rule runs as "vxqhost check-probe RULE PLUGIN" in a child
// process of its own, all of them at once; the parent only collects what
// they write and how they end, so a plug-in that crashes or hangs shows as
// a failed row instead of taking the checker with it, and one rule's
// damage (a corrupted heap, a half-made record) cannot touch another's.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CheckRules.h"
#include "Commands.h"
#include "Console_win32.h"
#include "Paths_win32.h"
#include "Plugin_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::DecodeUtf8;
using vxq::host::EncodeUtf8;
using vxq::host::FullPath;
using vxq::host::Plugin;
using vxq::host::ProgramPath;
using vxq::host::W;

namespace {

// How long the probes may take together before the ones still running are
// ended and their rows fail.
constexpr DWORD kProbeTimeoutMs = 60000;

// One argument quoted so that the C run-time's parser (and
// CommandLineToArgvW) give it back unchanged: backslashes count only in
// front of a quote, where they are doubled.
std::u16string QuoteArgument(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) return arg;
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}

struct ProbeRun {
  HANDLE process = nullptr;
  HANDLE output = nullptr;  // the read end of the probe's standard output
  std::string said;
  DWORD exitCode = 0;
  bool timedOut = false;
  std::u16string startError;
};

void StartProbe(const std::u16string& program, const std::u16string& arguments, ProbeRun& run) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) {
    run.startError = u"cannot make a pipe " + SystemError(GetLastError());
    return;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION started{};
  std::u16string commandLine = QuoteArgument(program) + u" " + arguments;
  // The probes are started one after the other and each write end is
  // closed here right after its probe has it, so no probe inherits another
  // probe's pipe and each pipe ends when its own probe does.
  const BOOL ok = CreateProcessW(W(program), reinterpret_cast<wchar_t*>(commandLine.data()),
                                 nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  CloseHandle(writeEnd);
  if (!ok) {
    CloseHandle(readEnd);
    run.startError = u"cannot start the probe " + SystemError(error);
    return;
  }
  CloseHandle(started.hThread);
  run.process = started.hProcess;
  run.output = readEnd;
}

void FinishProbe(ProbeRun& run) {
  if (run.process == nullptr) return;
  if (WaitForSingleObject(run.process, 0) != WAIT_OBJECT_0) {
    run.timedOut = true;
    TerminateProcess(run.process, 1);
    WaitForSingleObject(run.process, INFINITE);
  }
  GetExitCodeProcess(run.process, &run.exitCode);
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(run.output, buffer, sizeof buffer, &read, nullptr) && read != 0)
    run.said.append(buffer, read);
  CloseHandle(run.output);
  CloseHandle(run.process);
}

struct Verdict {
  bool passed = false;
  std::vector<std::u16string> reasons;
};

Verdict Judge(const ProbeRun& run) {
  Verdict verdict;
  if (!run.startError.empty()) {
    verdict.reasons.push_back(run.startError);
    return verdict;
  }
  const std::string mark = kProbeMark;
  bool passLine = false;
  std::size_t from = 0;
  while (from < run.said.size()) {
    std::size_t end = run.said.find('\n', from);
    if (end == std::string::npos) end = run.said.size();
    const std::string line = run.said.substr(from, end - from);
    from = end + 1;
    if (line.compare(0, mark.size(), mark) != 0) continue;  // the plug-in's own chatter
    const std::string finding = line.substr(mark.size());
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
  const std::u16string path = FullPath(given);
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Refuse(u"no file " + given);

  const std::u16string program = ProgramPath();
  std::vector<ProbeRun> runs(kCheckRuleCount);
  for (std::size_t i = 0; i < kCheckRuleCount; ++i) {
    std::u16string arguments = u"check-probe ";
    if (line.locale) arguments += u"--locale " + QuoteArgument(*line.locale) + u" ";
    arguments += Ascii(kCheckRules[i].name) + u" " + QuoteArgument(path);
    StartProbe(program, arguments, runs[i]);
  }
  std::vector<HANDLE> processes;
  for (const ProbeRun& run : runs)
    if (run.process != nullptr) processes.push_back(run.process);
  if (!processes.empty())
    WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), TRUE,
                           kProbeTimeoutMs);
  for (ProbeRun& run : runs) FinishProbe(run);

  // The table: a row per rule, its reasons below it.
  std::u16string out = u"Checking " + given + u"\n";
  std::size_t failed = 0;
  bool loads = true;
  for (std::size_t i = 0; i < kCheckRuleCount; ++i) {
    const Verdict verdict = Judge(runs[i]);
    const bool loadRule = i == 0;
    if (loadRule) loads = verdict.passed;
    if (!loadRule && !loads) {
      out +=
          u"  --    " + Padded(kCheckRules[i].name, 9) + u"not tried: the module does not load\n";
      continue;
    }
    if (!verdict.passed) ++failed;
    out += (verdict.passed ? u"  ok    " : u"  FAIL  ") + Padded(kCheckRules[i].name, 9) +
           Ascii(kCheckRules[i].meaning) + u"\n";
    for (const std::u16string& reason : verdict.reasons) out += u"          - " + reason + u"\n";
  }
  out += !loads        ? Ascii("The module does not load; no other rule was tried.\n")
         : failed == 0 ? Ascii("All " + std::to_string(kCheckRuleCount) + " rules kept.\n")
                       : Ascii(std::to_string(failed) + " of " + std::to_string(kCheckRuleCount) +
                               " rules failed.\n");
  if (!WriteOut(out)) return Refuse(u"cannot write the output");
  return !loads ? kExitUsage : failed == 0 ? kExitDone : kExitLeft;
}

}  // namespace vxqhost
