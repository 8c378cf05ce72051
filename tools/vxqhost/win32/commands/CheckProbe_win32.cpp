// vxqhost check-probe RULE PLUGIN: one rule of `vxqhost check`, tried in a
// process of its own (see CheckProbe_win32.h). A crash inside the plug-in
// is seen by the parent, which runs the probe as its debugger, and blamed
// on the last step reported.
#include "vxqhost/win32/commands/CheckProbe_win32.h"
#include "host/core/Messages.h"

#include <windows.h>

#include <string>

#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/ProbeRecords.h"
#include "vxqhost/win32/commands/CheckRules_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "vxqhost/win32/worker/ChildProcess_win32.h"

namespace vxq::host {

namespace {

// The report channel.
HANDLE g_report = nullptr;
std::string g_key;

void Report(const std::string& kind, const std::string& text = {}) {
  const std::string record = ProbeRecord(g_key, kind, text);
  DWORD written = 0;
  WriteFile(g_report, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}

// Tells the debugger what the probe has just reported: it takes the
// exception as its own, and RaiseException returns. Never raised without
// a debugger, which nobody would take.
void Signal(SignalKind kind, std::size_t steps, std::size_t faults) {
  if (!IsDebuggerPresent()) return;
  const ULONG_PTR parameters[kSignalParameters] = {static_cast<ULONG_PTR>(kind), steps, faults};
  RaiseException(kProbeSignal, 0, kSignalParameters, parameters);
}

}  // namespace

void Probe::Step(const std::string& what) {
  ++steps_;
  Report("step", std::string(CutUtf8(what, 400)));
  Signal(SignalKind::kStep, steps_, faults_);
}

void Probe::Fail(const std::u16string& reason) { Fail(EncodeUtf8(reason)); }

void Probe::Fail(const std::string& reason) {
  ++faults_;
  Report("fail", reason);
}

int RunCheckProbe(const CommandLine& line) {
  const CheckRule* rule = FindCheckRule(line.operands[0]);
  if (rule == nullptr) return Refuse(Say(Msg::kNoRule, {line.operands[0]}));
  if (!TakeReportChannel(g_report, g_key))
    return Refuse(Say(Msg::kProbeOnlyUnderCheck, {ProgramName()}));
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);

  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  Plugin plugin;
  Probe probe(plugin);
  probe.Step(EncodeUtf8(Say(Msg::kStepLoading)));
  if (!LoadPlugin(W(line.operands[1]), plugin)) {
    probe.Fail(Say(Msg::kLoadLibraryFailed, {SystemError(GetLastError())}));
  } else {
    const std::size_t before = probe.steps();
    rule->run(probe);
    if (rule->callsOperations && probe.steps() == before) Report("untried");
    probe.Step(EncodeUtf8(Say(Msg::kStepUnloading)));
    UnloadPlugin(plugin);
  }
  Report("end");
  Signal(SignalKind::kEnd, probe.steps(), probe.faults());
  return probe.failed() ? kExitFaults : kExitDone;
}

}  // namespace vxq::host
