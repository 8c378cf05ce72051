// vxqhost check-probe RULE PLUGIN: one rule of `vxqhost check`, tried in a
// process of its own (see CheckProbe_win32.h). A crash inside the plug-in
// reaches the unhandled-exception filter, which reports the call last noted
// as the fault and ends the process. (GCC has no __try, and a vectored
// handler would also see the exceptions a plug-in raises and handles
// itself; the filter sees only the ones nobody handled.)
#include "CheckProbe_win32.h"
#include "Messages.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "CallGuard_win32.h"
#include "CheckRules_win32.h"
#include "Commands.h"
#include "Console_win32.h"
#include "Paths_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Msg;
using vxq::host::Say;

using vxq::host::Ascii;
using vxq::host::DecodeUtf8;
using vxq::host::EncodeUtf8;
using vxq::host::W;

namespace {

// What the probe is doing, ASCII, for the crash report. Fixed storage:
// the filter must not allocate.
char g_step[200] = "loading the module";

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  // The line break first: the plug-in may have left a line unfinished.
  WriteCrashLine(GetStdHandle(STD_OUTPUT_HANDLE), {"\n", kProbeMark, "fail:", g_step, " crashed"},
                 exception->ExceptionRecord->ExceptionCode);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void Probe::Step(const std::string& what) {
  const std::size_t length = what.size() < sizeof g_step - 1 ? what.size() : sizeof g_step - 1;
  std::memcpy(g_step, what.data(), length);
  g_step[length] = '\0';
}

void Probe::Fail(const std::u16string& reason) {
  failed_ = true;
  // On a line of its own, whatever the plug-in left unfinished.
  WriteOut(u"\n" + Ascii(kProbeMark) + u"fail:" + reason + u"\n");
}

void Probe::Fail(const std::string& reason) {
  std::u16string text;
  std::size_t bad = 0;
  if (!DecodeUtf8(reason, text, bad)) text = Ascii(reason);
  Fail(text);
}

int RunCheckProbe(const CommandLine& line) {
  const CheckRule* rule = FindCheckRule(line.operands[0]);
  if (rule == nullptr) return Refuse(Say(Msg::kNoRule, {line.operands[0]}));
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);

  SetUnhandledExceptionFilter(OnCrash);
  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  Plugin plugin;
  Probe probe(plugin);
  probe.Step("loading the module");
  if (!LoadPlugin(W(line.operands[1]), plugin)) {
    probe.Fail(Say(Msg::kLoadLibraryFailed, {SystemError(GetLastError())}));
    return kExitLeft;
  }
  rule->run(probe);
  if (!probe.failed()) WriteOut(u"\n" + Ascii(kProbeMark) + u"pass\n");
  probe.Step("unloading the module");
  UnloadPlugin(plugin);
  return probe.failed() ? kExitLeft : kExitDone;
}

}  // namespace vxqhost
