// The supervisor; see Supervisor_win32.h.
//
// Two threads. The one that starts the worker must be the one that waits
// for its debug events (Windows sends them to the thread that created the
// process), so a thread of its own starts the worker and runs the debug
// loop, looking at the shared state between events to time the call in
// progress. The main thread meanwhile reads the worker's output pipe and
// writes it out, so that neither side ever waits on a full pipe for the
// other; the pipe ends when the worker does.
#include "Supervisor_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstring>
#include <map>

#include "CallReport.h"
#include "ChildProcess_win32.h"
#include "Commands.h"
#include "Console_win32.h"
#include "Paths_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"
#include "WorkerLink_win32.h"

namespace vxqhost {

using vxq::host::W;

namespace {

// How long the debug loop waits for an event before it looks at the call
// in progress again: the precision of the time limit.
constexpr DWORD kWatchMs = 50;

// What the worker's pipe may hold before it waits for the supervisor.
constexpr DWORD kPipeBytes = 1 << 20;

volatile LONG g_interrupted = 0;

// Ctrl+C and its kin reach the worker too, which decides; the supervisor
// only notes that it came.
BOOL WINAPI OnControl(DWORD) {
  InterlockedExchange(&g_interrupted, 1);
  return TRUE;
}

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE* put() {
    Close();
    return &handle_;
  }
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// An inheritable copy of one of this process's handles, or null.
HANDLE InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

enum class Stop { kNone, kCrashed, kThreadCrashed, kHostCrashed, kHung, kWriteFailed };

struct Session {
  // In: set before the debug thread starts.
  std::u16string program;
  std::u16string commandLine;
  STARTUPINFOW startup{};
  HANDLE outputWriteEnd = nullptr;  // closed by the debug thread once the worker has it
  WorkerState* state = nullptr;
  unsigned timeoutSeconds = 0;
  volatile LONG writeFailed = 0;  // set by the main thread

  // Out: set by the debug thread.
  std::u16string startError;
  Stop stop = Stop::kNone;
  DWORD exception = 0;
  std::u16string module;  // the module a thread crashed in
  PluginCall call;        // the call in progress when it stopped
  DWORD exitCode = 0;
};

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
  DebugLoop(Session& session, HANDLE process, DWORD mainThread)
      : s_(session), process_(process), mainThread_(mainThread) {}

  void Run() {
    for (;;) {
      DEBUG_EVENT event{};
      if (!WaitForDebugEvent(&event, kWatchMs)) {
        // No event: the time is up for another look, or, should the
        // system have lost the worker, it is gone without a word.
        if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
          GetExitCodeProcess(process_, &s_.exitCode);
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
          s_.exitCode = event.u.ExitProcess.dwExitCode;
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
          s_.state->sequence == 0) {
        sawLoaderBreak_ = true;
        return DBG_CONTINUE;
      }
      return DBG_EXCEPTION_NOT_HANDLED;
    }
    if (stopping_) return DBG_EXCEPTION_NOT_HANDLED;
    s_.exception = record.ExceptionCode;
    if (event.dwThreadId != mainThread_) {
      s_.stop = Stop::kThreadCrashed;
      const auto start = threadStarts_.find(event.dwThreadId);
      s_.module = BlamedModule(process_, record.ExceptionAddress,
                               start != threadStarts_.end() ? start->second : nullptr);
    } else if (s_.state->inCall) {
      s_.stop = Stop::kCrashed;
      s_.call = RecordedCall(*s_.state);
    } else {
      s_.stop = Stop::kHostCrashed;
    }
    End();
    return DBG_EXCEPTION_NOT_HANDLED;
  }

  // Between events: the output that can no longer be written, and the
  // time the call in progress has taken.
  void Watch() {
    if (stopping_) return;
    if (s_.writeFailed) {
      s_.stop = Stop::kWriteFailed;
      End();
      return;
    }
    const ULONGLONG now = GetTickCount64();
    const LONG sequence = s_.state->sequence;
    if (sequence != lastSequence_) {
      lastSequence_ = sequence;
      since_ = now;
      return;
    }
    if (s_.state->inCall && now - since_ >= s_.timeoutSeconds * 1000ull) {
      s_.stop = Stop::kHung;
      s_.call = RecordedCall(*s_.state);
      End();
    }
  }

  void End() {
    stopping_ = true;
    TerminateProcess(process_, static_cast<UINT>(kExitUsage));
  }

  Session& s_;
  HANDLE process_;
  DWORD mainThread_;
  std::map<DWORD, const void*> threadStarts_;
  bool sawLoaderBreak_ = false;
  bool stopping_ = false;
  LONG lastSequence_ = -1;
  ULONGLONG since_ = 0;
};

DWORD WINAPI StartAndDebug(void* parameter) {
  Session& s = *static_cast<Session*>(parameter);
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(W(s.program), reinterpret_cast<wchar_t*>(s.commandLine.data()),
                                 nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                                 &s.startup, &started);
  const DWORD error = GetLastError();
  // The worker holds the write end now; with this one closed, the pipe
  // ends when the worker does.
  CloseHandle(s.outputWriteEnd);
  s.outputWriteEnd = nullptr;
  if (!ok) {
    s.startError = u"cannot start the worker process " + SystemError(error);
    return 0;
  }
  CloseHandle(started.hThread);
  DebugLoop(s, started.hProcess, started.dwThreadId).Run();
  CloseHandle(started.hProcess);
  return 0;
}

// Writes the worker's UTF-16LE output as it comes, never splitting a
// surrogate pair between two writes; counts what went out.
void PumpOutput(HANDLE pipe, Session& session, OutputTally& tally) {
  constexpr std::size_t kUnits = 32768;
  char16_t buffer[kUnits];
  std::size_t carriedBytes = 0;  // an odd byte, or a high surrogate, kept for the next read
  bool writing = true;
  auto write = [&](std::u16string_view text) {
    if (!writing || text.empty()) return;
    if (WriteOut(text)) {
      tally.Add(text);
      return;
    }
    writing = false;
    InterlockedExchange(&session.writeFailed, 1);
  };
  for (;;) {
    DWORD read = 0;
    char* bytes = reinterpret_cast<char*>(buffer);
    if (!ReadFile(pipe, bytes + carriedBytes, static_cast<DWORD>(sizeof buffer - carriedBytes),
                  &read, nullptr) ||
        read == 0)
      break;
    const std::size_t total = carriedBytes + read;
    std::size_t units = total / 2;
    if (units > 0 && buffer[units - 1] >= 0xD800 && buffer[units - 1] <= 0xDBFF) --units;
    write(std::u16string_view(buffer, units));
    carriedBytes = total - units * 2;
    std::memmove(bytes, bytes + units * 2, carriedBytes);
  }
  if (carriedBytes >= 2) write(std::u16string_view(buffer, 1));
}

}  // namespace

int Supervise(const std::vector<std::u16string>& args, unsigned timeoutSeconds) {
  SetConsoleCtrlHandler(OnControl, TRUE);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  OwnedHandle readEnd, writeEnd;
  OwnedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                         sizeof(WorkerState), nullptr));
  if (!CreatePipe(readEnd.put(), writeEnd.put(), &inherited, kPipeBytes) ||
      mapping.get() == nullptr)
    return Refuse(u"cannot start the worker process " + SystemError(GetLastError()));
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  auto* state = static_cast<WorkerState*>(
      MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(WorkerState)));
  if (state == nullptr)
    return Refuse(u"cannot start the worker process " + SystemError(GetLastError()));

  // The worker reads this process's standard input and writes both its
  // standard streams to this process's standard error.
  OwnedHandle input(InheritableCopy(GetStdHandle(STD_INPUT_HANDLE)));
  OwnedHandle errors(InheritableCopy(GetStdHandle(STD_ERROR_HANDLE)));
  Session session;
  session.program = vxq::host::ProgramPath();
  session.commandLine =
      QuoteArgument(session.program) + u" worker " +
      vxq::host::Ascii(std::to_string(reinterpret_cast<ULONG_PTR>(writeEnd.get())) + " " +
                       std::to_string(reinterpret_cast<ULONG_PTR>(mapping.get())));
  for (const std::u16string& arg : args) session.commandLine += u" " + QuoteArgument(arg);
  session.startup.cb = sizeof session.startup;
  session.startup.dwFlags = STARTF_USESTDHANDLES;
  session.startup.hStdInput = input.get();
  session.startup.hStdOutput = errors.get();
  session.startup.hStdError = errors.get();
  session.state = state;
  session.timeoutSeconds = timeoutSeconds;

  // The debug thread closes the write end once the worker has it.
  session.outputWriteEnd = writeEnd.release();
  // Windows gives a process its debugger starts the checking heap, under
  // which a plug-in would not run as under a host; this keeps the usual one.
  SetEnvironmentVariableW(L"_NO_DEBUG_HEAP", L"1");
  OwnedHandle debugger(CreateThread(nullptr, 0, StartAndDebug, &session, 0, nullptr));
  if (debugger.get() == nullptr) {
    const DWORD error = GetLastError();
    CloseHandle(session.outputWriteEnd);
    UnmapViewOfFile(state);
    return Refuse(u"cannot start the worker process " + SystemError(error));
  }
  OutputTally tally;
  PumpOutput(readEnd.get(), session, tally);
  WaitForSingleObject(debugger.get(), INFINITE);
  input.Close();
  errors.Close();

  const bool finished =
      state->finished != 0 && session.exitCode == static_cast<DWORD>(state->status);
  const bool inCall = state->inCall != 0;
  const PluginCall lastCall = RecordedCall(*state);
  UnmapViewOfFile(state);
  if (!session.startError.empty()) return Refuse(session.startError);

  std::u16string message;
  int status = kExitUsage;
  switch (session.stop) {
    case Stop::kWriteFailed: return Refuse(u"cannot write the output");
    case Stop::kCrashed: message = CrashedMessage(session.call, session.exception); break;
    case Stop::kThreadCrashed:
      message = ThreadCrashedMessage(session.module, session.exception);
      break;
    case Stop::kHostCrashed: message = HostCrashedMessage(session.exception); break;
    case Stop::kHung: message = HungMessage(session.call, timeoutSeconds); break;
    case Stop::kNone:
      if (finished) return static_cast<int>(session.exitCode);
      if (g_interrupted || session.exitCode == STATUS_CONTROL_C_EXIT)
        status = kExitInterrupted;
      else if (inCall)
        message = EndedMessage(lastCall, session.exitCode);
      else
        message = EndedOutsideCallsMessage(session.exitCode);
      break;
  }
  if (!message.empty()) Warn(message);
  if (!tally.empty()) Warn(tally.StopsMessage());
  return status;
}

}  // namespace vxqhost
