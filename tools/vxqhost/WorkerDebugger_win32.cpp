#include "WorkerDebugger_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <map>

#include "Commands.h"
#include "Diagnostics_win32.h"
#include "Paths_win32.h"

namespace vxqhost {

using vxq::host::W;

namespace {

// How long the debug loop waits for an event before it looks at the call
// in progress again: the precision of the time limit.
constexpr DWORD kWatchMs = 50;

bool InSystemFolder(const std::u16string& path) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const std::u16string windows(reinterpret_cast<const char16_t*>(folder), length);
  return path.size() > windows.size() &&
         CompareStringOrdinal(W(path), static_cast<int>(windows.size()), W(windows),
                              static_cast<int>(windows.size()), TRUE) == CSTR_EQUAL;
}

// The full path of the module of `process` that `address` lies in, or empty.
std::u16string ModuleAt(HANDLE process, const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  if (address == nullptr || VirtualQueryEx(process, address, &region, sizeof region) == 0 ||
      region.Type != MEM_IMAGE)
    return {};
  wchar_t path[MAX_PATH];
  const DWORD length =
      GetModuleFileNameExW(process, static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(path), length);
}

// Which module a thread other than the host's own crashed for: the one the
// fault lies in, or, when that is a system DLL (a plug-in's thread that
// passed a bad pointer to the C run time), the one the thread started in.
std::u16string BlamedModule(HANDLE process, const void* fault, const void* threadStart) {
  std::u16string module = ModuleAt(process, fault);
  if (module.empty() || InSystemFolder(module)) {
    const std::u16string started = ModuleAt(process, threadStart);
    if (!started.empty() && !InSystemFolder(started)) module = started;
  }
  return module.empty() ? module : vxq::host::BaseName(module);
}

class DebugLoop {
 public:
  DebugLoop(WorkerRun& run, HANDLE process, DWORD mainThread)
      : run_(run), process_(process), mainThread_(mainThread) {}

  void Run() {
    for (;;) {
      DEBUG_EVENT event{};
      if (!WaitForDebugEvent(&event, kWatchMs)) {
        // No event: the time is up for another look, or, should the
        // system have lost the worker, it is gone without a word.
        if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
          GetExitCodeProcess(process_, &run_.exitCode);
          return;
        }
        Watch();
        continue;
      }
      DWORD how = DBG_CONTINUE;
      switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
          if (event.u.CreateProcessInfo.hFile != nullptr)
            CloseHandle(event.u.CreateProcessInfo.hFile);
          break;
        case LOAD_DLL_DEBUG_EVENT:
          if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
          break;
        case CREATE_THREAD_DEBUG_EVENT:
          threadStarts_[event.dwThreadId] =
              reinterpret_cast<const void*>(event.u.CreateThread.lpStartAddress);
          break;
        case EXCEPTION_DEBUG_EVENT: how = OnException(event); break;
        case EXIT_PROCESS_DEBUG_EVENT:
          run_.exitCode = event.u.ExitProcess.dwExitCode;
          ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
          return;
        default: break;
      }
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, how);
      Watch();
    }
  }

 private:
  // First-chance exceptions go back to the worker, to be handled there as
  // without a debugger; but for the loader's breakpoint at the start, which
  // is the debugger's. A second chance is an exception nobody handled.
  DWORD OnException(const DEBUG_EVENT& event) {
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    if (event.u.Exception.dwFirstChance) {
      if (record.ExceptionCode == EXCEPTION_BREAKPOINT && !sawLoaderBreak_ &&
          run_.state->sequence == 0) {
        sawLoaderBreak_ = true;
        return DBG_CONTINUE;
      }
      return DBG_EXCEPTION_NOT_HANDLED;
    }
    if (stopping_) return DBG_EXCEPTION_NOT_HANDLED;
    run_.exception = record.ExceptionCode;
    if (event.dwThreadId != mainThread_) {
      run_.stop = WorkerStop::kThreadCrashed;
      const auto start = threadStarts_.find(event.dwThreadId);
      run_.module = BlamedModule(process_, record.ExceptionAddress,
                                 start != threadStarts_.end() ? start->second : nullptr);
    } else if (run_.state->inCall) {
      run_.stop = WorkerStop::kCrashed;
      run_.call = RecordedCall(*run_.state);
    } else {
      run_.stop = WorkerStop::kHostCrashed;
    }
    End();
    return DBG_EXCEPTION_NOT_HANDLED;
  }

  // Between events: the output that can no longer be written, and the
  // time the call in progress has taken.
  void Watch() {
    if (stopping_) return;
    if (run_.writeFailed) {
      run_.stop = WorkerStop::kWriteFailed;
      End();
      return;
    }
    const ULONGLONG now = GetTickCount64();
    const LONG sequence = run_.state->sequence;
    if (sequence != lastSequence_) {
      lastSequence_ = sequence;
      since_ = now;
      return;
    }
    if (run_.state->inCall && now - since_ >= run_.timeoutSeconds * 1000ull) {
      run_.stop = WorkerStop::kHung;
      run_.call = RecordedCall(*run_.state);
      End();
    }
  }

  void End() {
    stopping_ = true;
    TerminateProcess(process_, static_cast<UINT>(kExitUsage));
  }

  WorkerRun& run_;
  HANDLE process_;
  DWORD mainThread_;
  std::map<DWORD, const void*> threadStarts_;
  bool sawLoaderBreak_ = false;
  bool stopping_ = false;
  LONG lastSequence_ = -1;
  ULONGLONG since_ = 0;
};

}  // namespace

DWORD WINAPI StartAndDebug(void* parameter) {
  WorkerRun& run = *static_cast<WorkerRun*>(parameter);
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(W(run.program), reinterpret_cast<wchar_t*>(run.commandLine.data()),
                                 nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                                 &run.startup, &started);
  const DWORD error = GetLastError();
  // The worker holds the write end now; with this one closed, the pipe
  // ends when the worker does.
  CloseHandle(run.outputWriteEnd);
  run.outputWriteEnd = nullptr;
  if (!ok) {
    run.startError = u"cannot start the worker process " + SystemError(error);
    return 0;
  }
  CloseHandle(started.hThread);
  DebugLoop(run, started.hProcess, started.dwThreadId).Run();
  CloseHandle(started.hProcess);
  return 0;
}

}  // namespace vxqhost
