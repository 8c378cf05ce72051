// The supervisor; see Supervisor_win32.h.
//
// Two threads. The main thread starts the worker and follows it as its
// debugger (WorkerDebugger_win32.h); a second one meanwhile reads the
// worker's output channel (WorkerChannel_win32.h) and the pipe of its
// standard streams (InboundPipe_win32.h) and writes them out, so that
// neither side ever waits on the other for room, until the worker has
// ended. The worker is started by the thread that was already running:
// under Wine a new thread takes about a millisecond to run its first line,
// which the reader can spare (the worker writes nothing for some 20 ms)
// and the worker's start, the longest part of a run, cannot.
#include "vxqhost/win32/worker/Supervisor_win32.h"
#include "host/core/Messages.h"

#include <windows.h>

#include <cstring>

#include "host/core/Findings.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "vxqhost/core/CallReport.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/WorkerVerdict.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "vxqhost/win32/worker/ChildProcess_win32.h"
#include "vxqhost/win32/worker/InboundPipe_win32.h"
#include "vxqhost/win32/worker/WorkerChannel_win32.h"
#include "vxqhost/win32/worker/WorkerDebugger_win32.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {

namespace {

// What the pipe of the worker's standard streams may hold before a writer
// waits for the supervisor.
constexpr DWORD kPipeBytes = 1 << 20;

// How long a Ctrl+C is left to the worker, and how long a worker that
// claimed it has to end. It gets the same Ctrl+C when it came from a
// terminal (to the whole process group), and then ends by itself, saying
// where the output ends by the template's lines. It does not when the
// signal was sent to this process alone (kill -INT, timeout --foreground),
// when a plug-in's own control handler takes it, or while a plug-in's
// DllMain holds the loader lock (the handler runs on a new thread); then
// the supervisor ends it.
//
// What Wine 8 does with a SIGINT: it raises Ctrl+C (CTRL_C_EVENT, on a
// thread of its own) in the process the signal reaches, with a console or
// without, even one started with SIGINT ignored; not in a process that
// freed its console or was started with CREATE_NEW_PROCESS_GROUP. A
// debugger sees it first as DBG_CONTROL_C, which the worker's passes on as
// any first-chance exception.
constexpr DWORD kLeftToWorkerMs = 1000;
constexpr DWORD kWorkerEndsMs = 3000;
// How long the supervisor then waits for its own last write: one to an
// output nobody reads (a pager, a reader that stopped) waits for ever.
constexpr DWORD kLastWriteMs = 2000;

volatile LONG g_interrupted = 0;  // a Ctrl+C (or another console event) came
// The status of an interrupted run once the supervisor ends the worker
// (read by the debug thread, WorkerRun::interrupted); 0 before.
volatile LONG g_endWorker = 0;
// The worker's block, set before OnControl is installed and mapped for the
// rest of the process's life.
WorkerState* g_state = nullptr;
volatile LONG g_outputDone = 0;  // 1 once the worker's output is all read and written

int InterruptedStatus() {
  return UnderLinuxWrapper() ? kExitInterrupted : static_cast<int>(kExitInterruptedWindows);
}

// Waits up to `ms` for `done`, in steps of 10 ms.
template <typename Done>
void WaitFor(DWORD ms, Done done) {
  for (DWORD waited = 0; waited < ms && !done(); waited += 10) Sleep(10);
}

// Ctrl+C, Ctrl+Break, and a console closed: the run ends as interrupted,
// whatever the worker does. Runs on a thread of its own, which may wait.
BOOL WINAPI OnControl(DWORD) {
  if (InterlockedExchange(&g_interrupted, 1) != 0) return TRUE;
  WorkerState& state = *g_state;
  WaitFor(kLeftToWorkerMs, [&] { return state.interruption != kNobodySays || state.finished; });
  const bool says =
      ClaimInterruption(state, kSupervisorSays) || state.interruption == kSupervisorSays;
  // Else the worker says it and ends itself; one that does not (a plug-in's
  // thread keeps it from it) is ended all the same.
  if (!says) WaitFor(kWorkerEndsMs, [&] { return state.finished != 0; });
  if (says || !state.finished) InterlockedExchange(&g_endWorker, InterruptedStatus());
  // The reader then writes the rest; one held in a write for good
  // cannot, and the run ends here, where the output ends unknown.
  WaitFor(kLastWriteMs, [] { return g_outputDone != 0; });
  if (g_outputDone) return TRUE;
  if (says) SayInterrupted();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(InterruptedStatus()));
  return TRUE;
}

// Whether the supervisor says that the run was interrupted: it then writes
// no more of the output, so that what it says of the output is exact.
bool SupervisorSaysInterrupted() { return g_state->interruption == kSupervisorSays; }

// With --json, the "waiting" records the debug thread makes, for the
// reader to write between the worker's records: the debug thread never
// writes itself, so that an output nobody reads cannot keep it from
// ending a call past its limit.
CRITICAL_SECTION* WaitingLock() {
  static CRITICAL_SECTION* lock = [] {
    static CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    return &section;
  }();
  return lock;
}
std::u16string g_waiting;           // records not yet written, under WaitingLock
HANDLE g_waitingReady = nullptr;    // a manual-reset event, set while g_waiting holds some

// On the debug thread: a call that has run for a second.
void SayWaiting(const PluginCall& call, unsigned limitSeconds) {
  const std::u16string record = FindingJson({.kind = FindingKind::kWaiting,
                                             .file = call.file,
                                             .line = call.line,
                                             .column = call.column,
                                             .macro = call.macro,
                                             .plugin = call.plugin,
                                             .limit = limitSeconds});
  EnterCriticalSection(WaitingLock());
  g_waiting += record;
  SetEvent(g_waitingReady);
  LeaveCriticalSection(WaitingLock());
}

std::u16string TakeWaiting() {
  EnterCriticalSection(WaitingLock());
  std::u16string records;
  records.swap(g_waiting);
  if (g_waitingReady != nullptr) ResetEvent(g_waitingReady);
  LeaveCriticalSection(WaitingLock());
  return records;
}

// An inheritable copy of one of this process's handles, or null.
HANDLE InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// Writes the worker's UTF-16LE output as it comes, never splitting a
// surrogate pair between two writes, and counts what went out; the host's
// own standard error, when it comes through the channel too, and what the
// worker writes on its standard streams, when they are a pipe of this
// process's (`errors`, else null), to standard error as it comes. Until
// the worker has ended and its debugger with it (`workerEnded` is set),
// then what the channel and the pipe hold: a process a plug-in left behind
// may hold a write end, but the run ends with the work.
void PumpOutput(ChannelReader& channel, InboundPipe* errors, HANDLE workerEnded, WorkerRun& run,
                OutputTally& tally, DWORD& writeError) {
  std::string carriedByte;  // an odd byte, kept for the next piece
  std::u16string pending;   // a high surrogate, kept for the next piece
  // With --json, the start of a record, kept until its line end: records go
  // out whole, and one the worker did not finish never does.
  const bool json = JsonOutput();
  std::u16string partRecord;
  bool writing = true;
  auto emit = [&](std::u16string_view text) {
    if (!writing || text.empty() || SupervisorSaysInterrupted()) return;
    if (WriteOut(text)) {
      tally.Add(text);
      return;
    }
    writing = false;
    writeError = GetLastError();
    InterlockedExchange(&run.writeFailed, 1);
  };
  auto write = [&](std::u16string_view text) {
    if (!json) return emit(text);
    partRecord.append(text);
    const std::size_t end = partRecord.rfind(u'\n');
    if (end == std::u16string::npos) return;
    emit(std::u16string_view(partRecord).substr(0, end + 1));
    partRecord.erase(0, end + 1);
  };
  // Each piece's text, in a buffer kept from piece to piece: one of the
  // piece's size made and freed for each cost its pages every time.
  std::u16string text;
  auto takeOutput = [&](std::string_view bytes) {
    text.assign(pending);
    pending.clear();
    if (!carriedByte.empty() && !bytes.empty()) {
      // The odd byte of the piece before and the first of this one.
      const char halves[2] = {carriedByte[0], bytes[0]};
      char16_t unit;
      std::memcpy(&unit, halves, 2);  // UTF-16LE, as x86
      text += unit;
      carriedByte.clear();
      bytes.remove_prefix(1);
    }
    const std::size_t units = bytes.size() / 2, at = text.size();
    text.resize(at + units);
    std::memcpy(text.data() + at, bytes.data(), units * 2);
    if (bytes.size() % 2 != 0) carriedByte.assign(1, bytes.back());
    if (!text.empty() && IsHighSurrogate(text.back())) {
      pending.assign(1, text.back());
      text.pop_back();
    }
    write(text);
  };
  const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  auto takeErrors = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(standardError, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) ||
          written == 0)
        return;
      bytes.remove_prefix(written);
    }
  };
  auto takeRecord = [&](RingStream stream, std::string_view bytes) {
    if (stream == RingStream::kErrors)
      takeErrors(bytes);
    else
      takeOutput(bytes);
  };
  for (;;) {
    if (errors != nullptr) errors->Read();
    HANDLE waits[4];
    DWORD count = 0;
    if (g_waitingReady != nullptr) waits[count++] = g_waitingReady;
    waits[count++] = channel.written();
    if (errors != nullptr && errors->reading()) waits[count++] = errors->ready();
    waits[count++] = workerEnded;
    WaitForMultipleObjects(count, waits, FALSE, kChannelLookMs);
    // What came on the pipe goes out after every record the worker put
    // before it: a plug-in's own text after the reason lines and output
    // before its call, the worker's last word on a Ctrl+C after the host's.
    std::string_view foreign;
    const bool pipeCame = errors != nullptr && errors->reading() &&
                          WaitForSingleObject(errors->ready(), 0) == WAIT_OBJECT_0;
    if (pipeCame) foreign = errors->Finish();
    channel.TakeRecords(takeRecord);
    if (pipeCame) takeErrors(foreign);
    // Between two of the worker's records: it writes each whole.
    if (g_waitingReady != nullptr && WaitForSingleObject(g_waitingReady, 0) == WAIT_OBJECT_0)
      emit(TakeWaiting());
    if (WaitForSingleObject(workerEnded, 0) == WAIT_OBJECT_0) break;
  }
  std::string rest;
  if (errors != nullptr) errors->Drain([&](std::string_view piece) { rest.append(piece); });
  channel.TakeRecords(takeRecord);
  takeErrors(rest);
  if (!pending.empty()) write(pending);
  emit(TakeWaiting());
}

// The reader, on a thread of its own (PumpOutput's arguments).
struct Pump {
  ChannelReader* channel = nullptr;
  InboundPipe* errors = nullptr;
  HANDLE workerEnded = nullptr;
  WorkerRun* run = nullptr;
  OutputTally tally;
  DWORD writeError = ERROR_SUCCESS;
};

DWORD WINAPI PumpThread(void* parameter) {
  Pump& pump = *static_cast<Pump*>(parameter);
  PumpOutput(*pump.channel, pump.errors, pump.workerEnded, *pump.run, pump.tally, pump.writeError);
  return 0;
}

// "PROGRAM worker OUTPUT STATE ARGS...": the worker's command line, which
// names the handles it inherits (its channel's mapping, the state's
// mapping) by their values.
std::u16string WorkerCommandLine(const std::u16string& program, HANDLE output, HANDLE state,
                                 const std::vector<std::u16string>& args) {
  std::u16string line = QuoteArgument(program) + u" worker " +
                        Ascii(std::to_string(reinterpret_cast<ULONG_PTR>(output)) + " " +
                              std::to_string(reinterpret_cast<ULONG_PTR>(state)));
  for (const std::u16string& arg : args) line += u" " + QuoteArgument(arg);
  return line;
}

// With --json, why the worker stopped as an "error" record, with the
// macro's place in parts when the call was for a macro; the "text" records
// say where the output ends.
void ReportStopped(const WorkerRun& run, const WorkerEvidence& evidence,
                   const std::u16string& message) {
  const bool stoppedInCall = run.stop == WorkerStop::kCrashed || run.stop == WorkerStop::kHung;
  const PluginCall& call = stoppedInCall ? run.call : evidence.lastCall;
  const bool placed =
      call.line != 0 && (stoppedInCall || (evidence.inCall && !evidence.supervisorSaysInterrupted &&
                                           !evidence.interrupted));
  Report({.kind = FindingKind::kError,
          .file = placed ? call.file : u"",
          .line = placed ? call.line : 0,
          .column = placed ? call.column : 0,
          .message = message});
}

// The status a run ends with, once the worker and its debug thread have
// ended, having said on standard error what went wrong (WorkerVerdict.h).
int RunStatus(WorkerRun& run, const OutputTally& tally, DWORD writeError, unsigned timeoutSeconds) {
  const WorkerState& state = *run.state;
  WorkerEvidence evidence;
  evidence.startFailed = !run.startError.empty();
  evidence.writeFailed = run.writeFailed != 0;
  evidence.stop = run.stop;
  evidence.exception = run.exception;
  evidence.module = run.module;
  evidence.call = run.call;
  evidence.exitCode = run.exitCode;
  evidence.finished = state.finished != 0;
  evidence.status = state.status;
  evidence.inCall = state.inCall != 0;
  evidence.lastCall = RecordedCall(state);
  evidence.interrupted = g_interrupted != 0;
  evidence.supervisorSaysInterrupted = SupervisorSaysInterrupted();
  const WorkerVerdict verdict = JudgeWorker(evidence, timeoutSeconds, InterruptedStatus());
  switch (verdict.kind) {
    case WorkerVerdict::Kind::kStartFailed: return Refuse(run.startError);
    case WorkerVerdict::Kind::kWriteFailed:
      // The write's own error, when it was the supervisor's.
      if (run.writeFailed) SetLastError(writeError);
      return OutputFailed();
    case WorkerVerdict::Kind::kWorkerStatus: break;
    case WorkerVerdict::Kind::kStopped:
      if (JsonOutput())
        ReportStopped(run, evidence, verdict.message);
      else {
        Warn(verdict.message);
        if (!tally.empty()) Warn(tally.StopsMessage());
      }
      break;
  }
  return verdict.status;
}

}  // namespace

int Supervise(const std::vector<std::u16string>& args, unsigned timeoutSeconds) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                          sizeof(WorkerState), nullptr));
  if (!mapping) return Refuse(Say(Msg::kCannotStartWorker, {SystemError(GetLastError())}));
  auto* state = static_cast<WorkerState*>(
      MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(WorkerState)));
  if (state == nullptr) return Refuse(Say(Msg::kCannotStartWorker, {SystemError(GetLastError())}));
  // From here on Ctrl+C is the supervisor's (before, the host's own handler
  // ends this process: there is no worker yet).
  g_state = state;
  SetConsoleCtrlHandler(OnControl, TRUE);

  // The worker reads this process's standard input and writes both its
  // standard streams to this process's standard error: to a console
  // itself, else through a pipe of this process's, so that neither the
  // worker nor any process a plug-in starts holds the standard output or
  // error this process was given (a shell waits for their end).
  UniqueHandle input(InheritableCopy(GetStdHandle(STD_INPUT_HANDLE)));
  InboundPipe errorPipe;
  UniqueHandle errors;
  const bool errorsToConsole = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  if (errorsToConsole)
    *errors.put() = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
  else if (!errorPipe.Create(kPipeBytes))
    return Refuse(Say(Msg::kCannotStartWorker, {SystemError(GetLastError())}));
  // The host's output, and its standard error unless that is a console,
  // which the worker writes to itself.
  ChannelReader channel;
  if (!channel.Create(!errorsToConsole))
    return Refuse(Say(Msg::kCannotStartWorker, {SystemError(GetLastError())}));
  WorkerRun run;
  run.program = ProgramPath();
  run.commandLine = WorkerCommandLine(run.program, channel.mapping(), mapping.get(), args);
  run.channel = {channel.mapping(), channel.written(), channel.room(), channel.supervisor()};
  run.input = input.get();
  run.output = run.error = errorsToConsole ? errors.get() : errorPipe.writeEnd();
  run.stateMapping = mapping.get();
  run.state = state;
  run.timeoutSeconds = timeoutSeconds;
  run.interrupted = &g_endWorker;
  UniqueHandle waitingReady;
  if (JsonOutput()) {
    *waitingReady.put() = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_waitingReady = waitingReady.get();
    if (g_waitingReady != nullptr) run.waiting = SayWaiting;
  }

  // The debugger closes the write end once the worker has it.
  if (!errorsToConsole) run.errorWriteEnd.reset(errorPipe.ReleaseWriteEnd());
  const UniqueHandle workerEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Pump pump;
  pump.channel = &channel;
  pump.errors = errorsToConsole ? nullptr : &errorPipe;
  pump.workerEnded = workerEnded.get();
  pump.run = &run;
  UniqueHandle reader;
  if (workerEnded) *reader.put() = CreateThread(nullptr, 0, PumpThread, &pump, 0, nullptr);
  if (!reader) return Refuse(Say(Msg::kCannotStartWorker, {SystemError(GetLastError())}));
  StartAndDebug(&run);
  SetEvent(workerEnded.get());
  WaitForSingleObject(reader.get(), INFINITE);
  InterlockedExchange(&g_outputDone, 1);
  input.reset();
  errors.reset();

  return RunStatus(run, pump.tally, pump.writeError, timeoutSeconds);
}

}  // namespace vxq::host
