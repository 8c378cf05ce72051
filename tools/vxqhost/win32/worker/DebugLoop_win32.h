// A child process followed by this one as its debugger, so that an
// exception nobody in it handled is seen here, whatever the code it runs
// did to its exception filter. The supervisor follows its worker this way
// (WorkerDebugger_win32.h), and `check` each of its probes
// (ChildProcess_win32.h).
//
// The child behaves as it would without a debugger: every exception goes
// back to it first, to be handled there, but for those Windows raises only
// because a debugger is attached, which the debugger takes as a debugger
// that wants that does:
// - the loader's breakpoint at the start;
// - STATUS_INVALID_HANDLE and STATUS_HANDLE_NOT_CLOSABLE, which the system
//   raises when the child closes a handle that is not open or one
//   protected from closing (CloseHandle then returns FALSE, as it does
//   without a debugger). Only the system's own, raised in ntdll with no
//   parameters: the same code raised by the child's own code goes to its
//   handlers, as without a debugger.
// OutputDebugString's text, which reaches the debugger as an event of its
// own, is left to the exception that carries it, so that the child's
// handlers and OutputDebugString's own see it as they do without one.
// (Under Wine 8 those are all there are: verified by tests/vxqhost's
// quirk.vxq against plainhost.exe.) An exception that comes back a second
// time is one nobody handled. Windows sends a process's debug events to
// the thread that created it: Run() must be called on that thread.
#pragma once

#include <windows.h>

#include <map>

namespace vxq::host {

class DebugLoop {
 public:
  // `process` and its first thread, `mainThread`, as CreateProcessW gave
  // them with DEBUG_ONLY_THIS_PROCESS; `waitMs`, the longest wait for an
  // event before Between() runs again.
  DebugLoop(HANDLE process, DWORD mainThread, DWORD waitMs)
      : process_(process), mainThread_(mainThread), waitMs_(waitMs) {}
  virtual ~DebugLoop() = default;
  DebugLoop(const DebugLoop&) = delete;
  DebugLoop& operator=(const DebugLoop&) = delete;

  // Takes every debug event until the process ends (or, should the system
  // lose it, is gone without a word); its exit status.
  DWORD Run();

 protected:
  // Before each wait for an event: what the owner watches meanwhile.
  virtual void Between() {}
  // Whether a first breakpoint may be the loader's; by default, one in the
  // first thread.
  virtual bool MayBeLoaderBreak(const DEBUG_EVENT& event) const {
    return event.dwThreadId == mainThread_;
  }
  // An exception nobody handled, the first one before End().
  virtual void OnUnhandled(const DEBUG_EVENT& event) = 0;
  // Every event, as it comes, before its handles are closed.
  virtual void Watch(const DEBUG_EVENT&) {}
  // Whether a first-chance exception is the owner's own signal, continued
  // as handled and never seen by the process; by default none is.
  virtual bool TakeSignal(const DEBUG_EVENT&) { return false; }

  // Ends the process with `status`; what comes after is not reported.
  void End(UINT status);
  bool ending() const { return ending_; }

  HANDLE process() const { return process_; }
  DWORD mainThread() const { return mainThread_; }
  // Where the thread `thread` started, or null for the first one.
  const void* ThreadStart(DWORD thread) const;

 private:
  DWORD OnException(const DEBUG_EVENT& event);
  bool RaisedForDebugger(const EXCEPTION_RECORD& record) const;

  HANDLE process_;
  DWORD mainThread_;
  DWORD waitMs_;
  std::map<DWORD, const void*> threadStarts_;
  bool sawLoaderBreak_ = false;
  bool ending_ = false;
};

}  // namespace vxq::host
