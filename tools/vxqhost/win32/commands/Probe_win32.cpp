#include "vxqhost/win32/commands/Probe_win32.h"

#include <windows.h>

#include <string>

#include "host/core/Utf8.h"
#include "vxqhost/core/ProbeRecords.h"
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

bool OpenProbeChannel() { return TakeReportChannel(g_report, g_key); }

void Probe::Untried() { Report("untried"); }

void Probe::End() {
  Report("end");
  Signal(SignalKind::kEnd, steps_, faults_);
}

}  // namespace vxq::host
