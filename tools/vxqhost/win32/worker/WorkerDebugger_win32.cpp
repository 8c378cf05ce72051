#include "vxqhost/win32/worker/WorkerDebugger_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstring>

#include "host/core/Messages.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/worker/DebugLoop_win32.h"
#include "vxqhost/win32/worker/ProcessStart_win32.h"

namespace vxq::host {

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
  return module.empty() ? module : BaseName(module);
}

// The worker's loop: a crash said with the call in progress or the module
// of the thread, and between events the call's time and the output.
class WorkerLoop : public DebugLoop {
 public:
  WorkerLoop(WorkerRun& run, HANDLE process, DWORD mainThread)
      : DebugLoop(process, mainThread, kWatchMs), run_(run) {}

 private:
  // The loader's breakpoint comes before the worker's first call.
  bool MayBeLoaderBreak(const DEBUG_EVENT&) const override { return run_.state->sequence == 0; }

  // The worker is this program: its reader's instruction that may fault
  // lies where this one's does, counted from the image's start. Once that
  // is so, the worker is told to leave those faults to this loop.
  void Watch(const DEBUG_EVENT& event) override {
    if (event.dwDebugEventCode != CREATE_PROCESS_DEBUG_EVENT) return;
    const auto* here = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* there = static_cast<const BYTE*>(event.u.CreateProcessInfo.lpBaseOfImage);
    const ReadFaultPlaces own = ReadFaultPlacesHere();
    const auto moved = [&](const void* place) {
      return there + (static_cast<const BYTE*>(place) - here);
    };
    const ReadFaultPlaces worker{moved(own.read), moved(own.faulted), moved(own.guarded)};
    BYTE mine[16], theirs[16];
    CopyMemory(mine, own.read, sizeof mine);
    SIZE_T got = 0;
    if (there == nullptr ||
        !ReadProcessMemory(process(), worker.read, theirs, sizeof theirs, &got) ||
        got != sizeof theirs || std::memcmp(mine, theirs, sizeof mine) != 0)
      return;
    readFaults_ = worker;
    run_.state->debuggerTakesReadFaults = 1;
  }

  // A fault of the worker's reader, which it left to this loop: the worker
  // goes on where its own handler would have sent it, and no handler in it
  // hears of the fault.
  bool TakeSignal(const DEBUG_EVENT& event) override {
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    if (readFaults_.read == nullptr || record.ExceptionAddress != readFaults_.read) return false;
    const void* next = nullptr;
    switch (record.ExceptionCode) {
      case EXCEPTION_GUARD_PAGE: next = readFaults_.guarded; break;
      case EXCEPTION_ACCESS_VIOLATION:
      case EXCEPTION_IN_PAGE_ERROR: next = readFaults_.faulted; break;
      default: return false;
    }
    const UniqueHandle thread(
        OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId));
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!thread || !GetThreadContext(thread.get(), &context)) return false;
    context.Eip = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(next));
    return SetThreadContext(thread.get(), &context) != FALSE;
  }

  void OnUnhandled(const DEBUG_EVENT& event) override {
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    run_.exception = record.ExceptionCode;
    if (event.dwThreadId != mainThread()) {
      run_.stop = WorkerStop::kThreadCrashed;
      run_.module = BlamedModule(process(), record.ExceptionAddress, ThreadStart(event.dwThreadId));
    } else if (run_.state->inCall) {
      run_.stop = WorkerStop::kCrashed;
      run_.call = RecordedCall(*run_.state);
    } else {
      run_.stop = WorkerStop::kHostCrashed;
    }
    End(static_cast<UINT>(kExitUsage));
  }

  // The output that can no longer be written, Ctrl+C, and the time the
  // call in progress has taken.
  void Between() override {
    if (ending()) return;
    if (run_.writeFailed) {
      run_.stop = WorkerStop::kWriteFailed;
      End(static_cast<UINT>(kExitUsage));
      return;
    }
    if (run_.interrupted != nullptr && *run_.interrupted != 0) {
      run_.stop = WorkerStop::kInterrupted;
      End(static_cast<UINT>(*run_.interrupted));
      return;
    }
    const ULONGLONG now = GetTickCount64();
    const LONG sequence = run_.state->sequence;
    if (sequence != lastSequence_) {
      lastSequence_ = sequence;
      since_ = now;
      toldWaiting_ = false;
      return;
    }
    if (run_.waiting != nullptr && run_.state->inCall && !toldWaiting_ &&
        now - since_ >= kWaitingMs) {
      toldWaiting_ = true;
      run_.waiting(RecordedCall(*run_.state), run_.timeoutSeconds);
    }
    if (run_.state->inCall && now - since_ >= run_.timeoutSeconds * 1000ull) {
      run_.stop = WorkerStop::kHung;
      run_.call = RecordedCall(*run_.state);
      End(static_cast<UINT>(kExitUsage));
    }
  }

  WorkerRun& run_;
  ReadFaultPlaces readFaults_{};  // in the worker, once it leaves its reader's faults here
  LONG lastSequence_ = -1;
  ULONGLONG since_ = 0;
  bool toldWaiting_ = false;  // the call of lastSequence_ was said to be waited for
};

}  // namespace

DWORD WINAPI StartAndDebug(void* parameter) {
  WorkerRun& run = *static_cast<WorkerRun*>(parameter);
  PROCESS_INFORMATION started{};
  std::u16string environment = DebuggeeEnvironment();
  const bool ok = StartProcess(
      run.program, run.commandLine, DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT,
      environment.data(), run.input, run.output, run.error,
      {run.channel[0], run.channel[1], run.channel[2], run.channel[3], run.stateMapping}, started);
  const DWORD error = GetLastError();
  // The worker holds the write end now; with this one closed, the pipe ends
  // when the worker does.
  run.errorWriteEnd.reset();
  if (!ok) {
    run.startError = Say(Msg::kCannotStartWorker, {SystemError(error)});
    return 0;
  }
  CloseHandle(started.hThread);
  const UniqueHandle process(started.hProcess);
  run.exitCode = WorkerLoop(run, process.get(), started.dwThreadId).Run();
  return 0;
}

}  // namespace vxq::host
