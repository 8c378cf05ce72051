// What a worker's run came to (see Supervisor_win32.h), judged once the
// worker and its debugger have ended, from what the three witnesses say:
// the debugger (how it stopped the worker, if it did), the worker's exit
// code, and the block the two processes share (whether the command was
// done and with what status, the plug-in call in progress). Portable: no
// <windows.h>; the supervisor says the verdict and ends with its status.
//
// In order, the first that holds:
// - the worker did not start: that is said, status 2;
// - an output that could not be written fails the run, even when the
//   worker was done by the time the write failed: status 2;
// - the debugger stopped the worker for a crash or a call past the limit:
//   the message names the call (or the thread's module), status 2;
// - the worker finished its command, and nobody but the worker says the run
//   was interrupted: the worker's own status, nothing said;
// - a Ctrl+C came, or the worker ended as Windows ends a program for one:
//   "interrupted", with the status of an interrupted run;
// - else a plug-in ended the worker, in a call or outside every call:
//   status 2.
// Whenever a message is said but the worker's own status or a start or
// write that failed, the supervisor then says where the output stops.
#pragma once

#include <cstdint>
#include <string>

#include "vxqhost/core/CallReport.h"

namespace vxq::host {

// How the debugger stopped the worker, if it did.
enum class WorkerStop {
  kNone,           // it ended by itself
  kCrashed,        // an exception in the host's thread during a plug-in call
  kThreadCrashed,  // an exception in another thread
  kHostCrashed,    // an exception in the host's thread outside every call
  kHung,           // a plug-in call past the limit
  kWriteFailed,    // the output could no longer be written
  kInterrupted,    // Ctrl+C: the supervisor ended it
};

// What is known once the worker and its debugger have ended.
struct WorkerEvidence {
  bool startFailed = false;  // the worker never started
  bool writeFailed = false;  // the supervisor could not write its output
  // From the debugger.
  WorkerStop stop = WorkerStop::kNone;
  std::uint32_t exception = 0;  // with kCrashed, kThreadCrashed, kHostCrashed
  std::u16string module;        // with kThreadCrashed: the module blamed, or empty
  PluginCall call;              // with kCrashed and kHung: the call in progress
  std::uint32_t exitCode = 0;   // the worker's exit code
  // From the shared block.
  bool finished = false;     // the worker said its command was done ...
  std::int32_t status = 0;   // ... with this status
  bool inCall = false;       // a plug-in call was in progress at the end
  PluginCall lastCall;       // the call recorded last
  // Ctrl+C: one came to the supervisor; the supervisor (not the worker)
  // says that the run was interrupted.
  bool interrupted = false;
  bool supervisorSaysInterrupted = false;
};

struct WorkerVerdict {
  enum class Kind {
    kStartFailed,   // say why the worker did not start
    kWriteFailed,   // say that the output could not be written
    kWorkerStatus,  // the worker's own status, nothing said
    kStopped,       // say `message`, then where the output stops
  };
  Kind kind;
  int status;
  std::u16string message;  // with kStopped
};

// The verdict on `evidence`; `timeoutSeconds` is the limit on each call,
// `interruptedStatus` the status of an interrupted run.
WorkerVerdict JudgeWorker(const WorkerEvidence& evidence, unsigned timeoutSeconds,
                          int interruptedStatus);

}  // namespace vxq::host
