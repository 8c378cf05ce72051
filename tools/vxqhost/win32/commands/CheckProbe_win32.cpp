// vxqhost check-probe RULE PLUGIN: one rule of `vxqhost check`, tried in a
// process of its own (see Probe_win32.h). A crash inside the plug-in
// is seen by the parent, which runs the probe as its debugger, and blamed
// on the last step reported.
#include "host/core/Messages.h"

#include <windows.h>

#include <string>

#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/commands/CheckRules_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/commands/Probe_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"

namespace vxq::host {

int RunCheckProbe(const CommandLine& line) {
  const CheckRule* rule = FindCheckRule(line.operands[0]);
  if (rule == nullptr) return Refuse(Say(Msg::kNoRule, {line.operands[0]}));
  if (!OpenProbeChannel()) return Refuse(Say(Msg::kProbeOnlyUnderCheck, {ProgramName()}));
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);

  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  PluginModule plugin;
  Probe probe(plugin);
  probe.Step(EncodeUtf8(Say(Msg::kStepLoading)));
  if (!LoadPlugin(W(line.operands[1]), plugin)) {
    probe.Fail(Say(Msg::kLoadLibraryFailed, {SystemError(GetLastError())}));
  } else {
    const std::size_t before = probe.steps();
    rule->run(probe);
    if (rule->callsOperations && probe.steps() == before) probe.Untried();
    probe.Step(EncodeUtf8(Say(Msg::kStepUnloading)));
    UnloadPlugin(plugin);
  }
  probe.End();
  return probe.failed() ? kExitFaults : kExitDone;
}

}  // namespace vxq::host
