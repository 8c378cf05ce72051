// Child processes that report on a channel of their own; see
// ChildProcess_win32.h.
//
// Each child has a thread of its own, which starts it as its debugger and
// then, a few milliseconds at a time, takes its debug events and what
// PeekNamedPipe says its report pipe holds, so that no read blocks and no
// exception is missed. A child that has ended is read dry once more and
// then left, even if a process it started still holds its pipe.
#define _CRT_RAND_S  // rand_s, the system's random numbers
#include "vxqhost/win32/worker/ChildProcess_win32.h"
#include "host/core/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/worker/DebugLoop_win32.h"
#include "vxqhost/win32/worker/ProcessStart_win32.h"

namespace vxq::host {

namespace {

// The most of records held per child; a child that reports more than this
// is not one of ours, and the rest is dropped.
constexpr std::size_t kMaxKept = 1 << 20;

// A key no plug-in can guess: 128 bits of the system's random numbers.
std::string NewKey() {
  std::string key;
  for (int i = 0; i < 4; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0)
      value = GetTickCount() ^ GetCurrentProcessId() ^ (static_cast<unsigned>(i) * 0x9E3779B9u);
    char part[9];
    std::snprintf(part, sizeof part, "%08X", value);
    key += part;
  }
  return key + " ";
}

// One child, from its start to its end, on a thread of its own: Windows
// sends a process's debug events to the thread that created it.
struct Child {
  const std::u16string* program = nullptr;
  const std::u16string* arguments = nullptr;
  HANDLE nul = nullptr;
  DWORD quietMs = 0;
  ChildRun* run = nullptr;
};

// How long one wait for a debug event lasts before the pipe is read and
// the time looked at again.
constexpr DWORD kPollMs = 5;

// Reads what the pipe holds now, without waiting; the time it last
// brought something goes to `heard`. False once the pipe is empty and has
// no writer left (or failed).
bool ReadAvailable(HANDLE pipe, RecordFilter& filter, ULONGLONG& heard) {
  char buffer[1 << 16];
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    DWORD read = 0;
    const DWORD wanted = std::min<DWORD>(available, sizeof buffer);
    if (!ReadFile(pipe, buffer, wanted, &read, nullptr) || read == 0) return false;
    filter.Feed(buffer, read);
    heard = GetTickCount64();
  }
}

// A probe's loop: between events its records, read as they come, and the
// time since the last one; a crash is said with the thread it was in.
class ProbeLoop : public DebugLoop {
 public:
  ProbeLoop(HANDLE process, DWORD mainThread, DWORD quietMs, HANDLE pipe, RecordFilter& filter,
            ChildRun& run)
      : DebugLoop(process, mainThread, kPollMs),
        quietMs_(quietMs),
        pipe_(pipe),
        filter_(filter),
        run_(run),
        heard_(GetTickCount64()) {}

  bool pipeOpen() const { return pipeOpen_; }

 private:
  void Between() override {
    if (pipeOpen_) pipeOpen_ = ReadAvailable(pipe_, filter_, heard_);
    if (!ending() && GetTickCount64() - heard_ >= quietMs_) {
      run_.timedOut = true;
      End(1);
    }
  }

  // The modules mapped and unloaded, with the file of each.
  void Watch(const DEBUG_EVENT& event) override {
    if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
      Witnessed loaded;
      loaded.kind = Witnessed::Kind::kLoaded;
      loaded.base =
          static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(event.u.LoadDll.lpBaseOfDll));
      BY_HANDLE_FILE_INFORMATION file;
      if (event.u.LoadDll.hFile != nullptr &&
          GetFileInformationByHandle(event.u.LoadDll.hFile, &file))
        loaded.file =
            FileId{file.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(file.nFileIndexHigh) << 32 | file.nFileIndexLow};
      Keep(loaded);
    } else if (event.dwDebugEventCode == UNLOAD_DLL_DEBUG_EVENT) {
      Witnessed unloaded;
      unloaded.kind = Witnessed::Kind::kUnloaded;
      unloaded.base =
          static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(event.u.UnloadDll.lpBaseOfDll));
      Keep(unloaded);
    }
  }

  // The probe's signals, from its first thread (ProbeRecords.h).
  bool TakeSignal(const DEBUG_EVENT& event) override {
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    if (record.ExceptionCode != kProbeSignal || event.dwThreadId != mainThread() ||
        record.NumberParameters != kSignalParameters)
      return false;
    Witnessed signal;
    signal.signal = static_cast<SignalKind>(record.ExceptionInformation[0]);
    signal.steps = static_cast<std::uint32_t>(record.ExceptionInformation[1]);
    signal.faults = static_cast<std::uint32_t>(record.ExceptionInformation[2]);
    Keep(signal);
    return true;
  }

  // As many as records at most: a probe that signals more is not one of ours.
  void Keep(const Witnessed& seen) {
    if (run_.witnessed.size() < kMaxKept) run_.witnessed.push_back(seen);
  }

  void OnUnhandled(const DEBUG_EVENT& event) override {
    run_.crash = event.u.Exception.ExceptionRecord.ExceptionCode;
    run_.crashedElsewhere = event.dwThreadId != mainThread();
    End(3);
  }

  DWORD quietMs_;
  HANDLE pipe_;
  RecordFilter& filter_;
  ChildRun& run_;
  ULONGLONG heard_;
  bool pipeOpen_ = true;
};

// Starts `child`'s program with this thread as its debugger and the write
// end of a pipe of its own as its report channel (keyed `key`): true with
// the read end in `readEnd` and the process in `started`, else false with
// the system's error code in `error`.
bool StartChild(const Child& child, const std::string& key, UniqueHandle& readEnd,
                PROCESS_INFORMATION& started, DWORD& error) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle writeEnd;
  if (!CreatePipe(readEnd.put(), writeEnd.put(), &inheritable, 1 << 16)) {
    error = GetLastError();
    return false;
  }
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  std::u16string commandLine = QuoteArgument(*child.program) + u" " + *child.arguments;
  const std::u16string channel = ReportChannelText(
      {reinterpret_cast<UINT_PTR>(writeEnd.get()), key.substr(0, key.size() - 1)});
  std::u16string environment =
      DebuggeeEnvironment({std::u16string(kReportVariable) + u"=" + channel});
  // The child inherits its pipe's write end and the NUL device, no other
  // handle: not another child's pipe, not this process's standard output
  // or error.
  const bool ok = StartProcess(
      *child.program, commandLine, DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT,
      environment.data(), nullptr, child.nul, child.nul, {writeEnd.get()}, started);
  error = GetLastError();
  return ok;
}

// One child, from its start to its end (the thread procedure).
DWORD WINAPI RunChild(void* parameter) {
  const Child& child = *static_cast<const Child*>(parameter);
  ChildRun& run = *child.run;
  const std::string key = NewKey();
  RecordFilter filter(key, run.records, kMaxKept);

  UniqueHandle readEnd;
  PROCESS_INFORMATION started{};
  DWORD error = 0;
  if (!StartChild(child, key, readEnd, started, error)) {
    run.startError = Say(Msg::kCannotStartProbe, {SystemError(error)});
    return 0;
  }
  CloseHandle(started.hThread);
  const UniqueHandle process(started.hProcess);

  ProbeLoop loop(process.get(), started.dwThreadId, child.quietMs, readEnd.get(), filter, run);
  loop.Run();
  // Read dry: what it wrote before it ended counts, and nothing that a
  // process it left behind writes later.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  run.exitCode = exitCode;
  ULONGLONG heard = 0;
  if (loop.pipeOpen()) ReadAvailable(readEnd.get(), filter, heard);
  filter.Finish();
  return 0;
}

}  // namespace

std::vector<ChildRun> RunReportingChildren(const std::u16string& program,
                                           const std::vector<std::u16string>& arguments,
                                           DWORD quietMs) {
  std::vector<ChildRun> runs(arguments.size());
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const UniqueHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inheritable, OPEN_EXISTING, 0, nullptr));
  std::vector<Child> children(arguments.size());
  std::vector<UniqueHandle> threads;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    children[i] = Child{&program, &arguments[i], nul.get(), quietMs, &runs[i]};
    UniqueHandle thread(CreateThread(nullptr, 0, RunChild, &children[i], 0, nullptr));
    if (!thread)
      runs[i].startError = Say(Msg::kCannotStartProbe, {SystemError(GetLastError())});
    else
      threads.push_back(std::move(thread));
  }
  for (const UniqueHandle& thread : threads) WaitForSingleObject(thread.get(), INFINITE);
  return runs;
}

bool TakeReportChannel(HANDLE& pipe, std::string& key) {
  wchar_t value[128];
  const DWORD length = GetEnvironmentVariableW(W(kReportVariable), value, 128);
  // Gone from the process's environment and from the C run time's copy of
  // it, which a plug-in's getenv reads.
  SetEnvironmentVariableW(W(kReportVariable), nullptr);
  _wputenv(W(std::u16string(kReportVariable) + u"="));
  if (length == 0 || length >= 128) return false;
  const std::optional<ReportChannel> channel =
      ParseReportChannel(std::u16string_view(reinterpret_cast<const char16_t*>(value), length));
  if (!channel) return false;
  key = channel->key + ' ';
  pipe = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(channel->handle));
  SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace vxq::host
