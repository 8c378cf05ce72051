// The worker followed by its debugger (see Supervisor_win32.h): started,
// then every debug event taken until it ends. An exception nobody in the
// worker handled, a plug-in call that takes longer than the limit, or an
// output that can no longer be written ends the worker, and the run says
// which; otherwise the worker ends by itself and the run has its status.
//
// Windows sends the debug events of a process to the thread that created
// it, so StartAndDebug does both, on the thread that is to follow it.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "host/win32/UniqueHandle_win32.h"
#include "vxqhost/core/CallReport.h"
#include "vxqhost/core/WorkerVerdict.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {

struct WorkerRun {
  // In: set before StartAndDebug starts.
  std::u16string program;
  std::u16string commandLine;
  // The worker's standard handles, and every other handle it inherits
  // (it gets no other: ProcessStart_win32.h).
  HANDLE input = nullptr, output = nullptr, error = nullptr;
  HANDLE stateMapping = nullptr;
  // The output channel's mapping and the handles its head names
  // (WorkerChannel_win32.h).
  std::array<HANDLE, 4> channel{};
  // The write end of the pipe of the worker's standard streams, closed by
  // the debug thread once the worker has it (or failed to start), else with
  // the run; empty when `error` is no pipe of the supervisor's.
  UniqueHandle errorWriteEnd;
  WorkerState* state = nullptr;
  unsigned timeoutSeconds = 0;
  volatile LONG writeFailed = 0;  // set by another thread: ends the worker
  // Set by the Ctrl+C handler to the status of an interrupted run: ends
  // the worker with it. (A flag that lives as long as the process.)
  const volatile LONG* interrupted = nullptr;
  // Called on the debug thread, once per call, when a plug-in call has run
  // for kWaitingMs and is still running (null: nobody is told).
  void (*waiting)(const PluginCall& call, unsigned limitSeconds) = nullptr;

  // Out: valid once StartAndDebug has returned.
  std::u16string startError;  // why the worker did not start; empty when it did
  WorkerStop stop = WorkerStop::kNone;
  DWORD exception = 0;    // with kCrashed, kThreadCrashed, kHostCrashed
  std::u16string module;  // with kThreadCrashed: the module blamed, a file name, or empty
  PluginCall call;        // with kCrashed and kHung: the call in progress
  DWORD exitCode = 0;
};

// How long a call runs before WorkerRun::waiting is told of it.
inline constexpr DWORD kWaitingMs = 1000;

// `run` is a WorkerRun (a thread procedure's form).
DWORD WINAPI StartAndDebug(void* run);

}  // namespace vxq::host
