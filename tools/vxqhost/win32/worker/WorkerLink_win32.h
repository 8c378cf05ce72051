// The link between the host's two processes. vxqhost keeps every plug-in
// out of the process that owns standard output: for expand, plugins, info
// and menu it starts itself again as a worker (the internal command
// "vxqhost worker OUTPUT STATE COMMAND ...", see Supervisor_win32.h) that
// does the command's work. The worker gets two private handles:
// - OUTPUT, its output channel (WorkerChannel_win32.h): everything the
//   host writes with WriteOut goes there, as UTF-16LE, and the supervisor
//   writes it to its standard output; and, when the supervisor's standard
//   error is no console, what the host writes with WriteErr, which the
//   supervisor writes to its standard error. The worker's own standard
//   output and error are the supervisor's standard error (a console, or a
//   pipe the supervisor writes on), so whatever a plug-in writes lands
//   there;
// - STATE, a small shared block (WorkerState): the plug-in call in progress
//   (CallGuard names it before each call) and, once the command is done,
//   its exit status. The supervisor reads it to tell a call that never
//   returns, ended the process or crashed from a finished run.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "vxqhost/core/CallReport.h"

namespace vxq::host {

// The shared block. The worker writes it; the supervisor reads `sequence`
// and `inCall` while the worker runs and the rest only once the worker is
// stopped or gone, never trusting a length: the texts are NUL-terminated
// within their arrays or cut at their ends.
struct WorkerState {
  static constexpr std::size_t kText = 512;
  volatile LONG sequence;  // changes with every call entered or left
  volatile LONG inCall;    // 1 while a plug-in call is in progress
  volatile LONG finished;  // 1 once the command is done and `status` is its exit status
  volatile LONG status;
  // Who says that the run was interrupted (an Interruption, below).
  volatile LONG interruption;
  // 1 when the supervisor, the worker's debugger, takes the faults of the
  // worker's reading of plug-in texts (LeaveReadFaultsToDebugger): set
  // before the worker runs.
  volatile LONG debuggerTakesReadFaults;
  char16_t plugin[kText];  // the call in progress, as in PluginCall
  // For a macro's call, which of its two (a MacroCall), whose name the
  // supervisor says itself; else 0, and `call` holds the name.
  volatile LONG macroCall;
  char16_t call[kText];
  char16_t place[kText];  // empty for a macro's call, whose place is its parts
  // The macro of the call, in parts (line 0 when there is none).
  volatile LONG line;
  volatile LONG column;
  char16_t file[kText];
  char16_t macro[kText];
};

// Ctrl+C reaches the supervisor, and the worker too when it came from a
// terminal; one of the two says that the run was interrupted and where its
// output ends: the first to claim it. The worker, which knows the lines of
// the template, is left the first moment (Supervisor_win32.cpp); without an
// expansion under way it knows no more than the supervisor and claims it
// for the supervisor at once.
enum Interruption : LONG {
  kNobodySays = 0,
  kWorkerSays = 1,
  kSupervisorSays = 2,
};

// Claims the saying for `who`; true when nobody had claimed it before.
bool ClaimInterruption(WorkerState& state, Interruption who);

// The same in the worker, in its own block (false outside a worker).
bool ClaimInterruption(Interruption who);

// The call recorded in `state`, its texts cut at their arrays' ends.
PluginCall RecordedCall(const WorkerState& state);

// In the worker: takes the handles named by the command line's "worker
// OUTPUT STATE" and removes those three words from `args`. False with
// `error` when they are not the handles of a supervisor.
bool AttachWorker(std::vector<std::u16string>& args, std::u16string& error);

// Whether this process is a worker.
bool IsWorker();

// Sends the host's output to the supervisor; false when it is gone.
bool SendToSupervisor(std::u16string_view text);

// The command is done with `status` (the worker then ends with it).
void WorkFinished(int status);

// Records the plug-in call in progress, its texts as PluginCall has them;
// or that none is. Outside a worker they do nothing. (CallGuard_win32.h
// does it for a scope.)
void PublishCall(std::u16string_view plugin, std::u16string_view call, std::u16string_view place,
                 const CallSite* site = nullptr);
// The two calls made for a macro, named in the block by their number.
enum class MacroCall : LONG { kProcess = 1, kFreeOutData = 2 };
// The same for the call `call` made for the macro `site`, its place said by
// the site's parts. `plugin` and `site.file` are views the caller keeps
// unchanged for the run: a view given again is not copied again.
void PublishMacroCall(std::u16string_view plugin, MacroCall call, const CallSite& site);
void PublishNoCall();

}  // namespace vxq::host
