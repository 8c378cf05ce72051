// vxqhost: a template host for the command line. It expands the macros of
// a template with the plug-ins of a folder, lists those plug-ins, shows
// what a plug-in says about itself, and checks a plug-in against the
// host's side of the interface. It calls plug-ins only as any host does:
// LoadLibrary, the exports by name, the records of vxq_abi.h.
//
// The plug-ins never run in the process that owns standard output: for the
// commands that load them, this process supervises a second one, the
// worker, that does the work (Supervisor_win32.h).
//
// Nothing a template says decides what the host runs or opens: the
// plug-ins are the "*.vxq" files of the folder named on the command line
// (or of the host's own folder), loaded by full path, and a template is
// only ever text handed to them.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Findings.h"
#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "version.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/io/PartialOutput_win32.h"
#include "vxqhost/win32/io/StartedAlone_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "host/win32/Language_win32.h"
#include "vxqhost/win32/settings/LoadSettings_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"
#include "vxqhost/win32/worker/Supervisor_win32.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {

namespace {

// Wine gives a process the ANSI code page of the Unix locale it starts
// under, and a Windows process cannot start another under a locale of its
// choosing. So the Linux wrapper first asks the host which code page the
// locale of the user's command line needs, and then starts it under that
// one: the host reads the arguments, the wrapper none. The question is an
// argument before the user's arguments as they are, a word no one types by
// accident (an environment variable would be inherited from the user's own
// environment, and answer in place of the command). The answer is the code
// page's number on a line of its own (65001 for a locale written in Unicode
// only, such as hi-IN, as Wine gives such a system locale), or nothing when
// the command line names no locale, or none the system knows; nothing is
// run.
constexpr char16_t kCodePageQuery[] = u"--vxq-wrapper-asks-code-page";

int AnswerCodePageQuery(const std::optional<CommandLine>& line) {
  const std::optional<UINT> codePage =
      line && line->locale ? AnsiCodePageOf(*line->locale) : std::nullopt;
  if (codePage) WriteOut(std::to_string(*codePage != 0 ? *codePage : CP_UTF8) + "\n");
  return kExitDone;
}

// The line Ctrl+C is answered with, in the language of the messages, and
// the status, made before the handler is installed: the handler allocates
// nothing.
int g_interruptedStatus = kExitInterrupted;

void PrepareInterruption() {
  PrepareInterrupted();
  g_interruptedStatus =
      UnderLinuxWrapper() ? kExitInterrupted : static_cast<int>(kExitInterruptedWindows);
}

// Ctrl+C and Ctrl+Break: whatever runs, the process ends at once with the
// status of an interrupted program, an expansion saying where its output
// ends, so that an interrupted run never passes for a finished one. A
// worker's supervisor gets the same Ctrl+C: the first of the two to claim
// it says so (WorkerLink_win32.h), the other says nothing; a worker with no
// expansion under way leaves it to the supervisor, which knows as much of
// the output.
BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  static volatile LONG once = 0;
  if (IsWorker()) {
    // With --json the supervisor says it, as the records it writes: the
    // "text" records already say where the output ends.
    const bool says = ExpansionUnderWay() && !JsonOutput();
    if (!ClaimInterruption(says ? kWorkerSays : kSupervisorSays) || !says) return TRUE;
  } else if (InterlockedExchange(&once, 1) != 0) {
    return TRUE;
  } else if (JsonOutput()) {
    SayInterruptedJson();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_interruptedStatus));
    return TRUE;
  }
  SayInterrupted();
  WriteWhereOutputEnds(1000);
  // A worker has said all there is to say: its supervisor goes by the
  // status.
  if (IsWorker()) WorkFinished(g_interruptedStatus);
  // At once, as for a crash: no plug-in is asked to unload, which could
  // wait on a lock a stopped thread holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_interruptedStatus));
  return TRUE;
}

// The worker's end once its work is done: no module is told (one a
// plug-in left loaded could hang or crash on the way out), and nothing of
// the plug-ins runs any more. In two steps, as ExitProcess ends a process
// but for the modules: first every other thread, by ntdll's
// NtTerminateProcess with no process (its own first step of ExitProcess),
// then this one. Under Wine the exit then reaches the supervisor's
// debugger some 0.3 ms after this call, against 1.4 ms for
// TerminateProcess alone (BENCHMARKS.md, "The host's own cost").
void EndWorker(UINT status) {
  using NtTerminateProcessFn = LONG(WINAPI*)(HANDLE, LONG);
  const auto others = reinterpret_cast<NtTerminateProcessFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtTerminateProcess")));
  if (others != nullptr) others(nullptr, static_cast<LONG>(status));
  TerminateProcess(GetCurrentProcess(), status);
}

int Run(std::vector<std::u16string> args) {
  std::u16string error;
  if (!args.empty() && args[0] == u"worker" && !AttachWorker(args, error)) return Refuse(error);
  // (A supervisor puts its own handler above this one.)
  PrepareInterruption();
  SetConsoleCtrlHandler(OnInterrupt, TRUE);
  const bool query = !args.empty() && args[0] == kCodePageQuery;
  if (query) args.erase(args.begin());
  const std::optional<CommandLine> line = ParseCommandLine(args, error);
  if (query) return AnswerCodePageQuery(line);
  if (!line) return Refuse(Say(Msg::kHelpHint, {error, ProgramName()}));
  if (line->help || line->which == Subcommand::kHelp) {
    const std::u16string usage =
        Usage(ProgramName(), EndOfTypedInput(!UnderLinuxWrapper()),
              UnderLinuxWrapper() ? kExitInterrupted : kExitInterruptedWindows);
    return WriteOut(usage) ? kExitDone : OutputFailed();
  }
  if (line->version) {
    return WriteOut(u"vxqhost " + vxq::host::Ascii(VXQ_VERSION_STRING) + u"\n") ? kExitDone
                                                                                : OutputFailed();
  }
  SetJsonOutput(line->json);
  if (line->json) PrepareInterruptedJson(g_interruptedStatus);
  if (line->loadsPlugins && !IsWorker()) {
    const int status = Supervise(args, line->timeoutSeconds);
    // With --json the last record: a reader that sees none knows the run
    // was cut short.
    if (line->json && !WriteOut(EndJson(status))) return OutputFailed();
    return status;
  }
  switch (line->which) {
    case Subcommand::kExpand: return RunExpand(*line);
    case Subcommand::kPlugins: return RunPlugins(*line);
    case Subcommand::kInfo: return RunInfo(*line);
    case Subcommand::kMenu: return RunMenu(*line);
    case Subcommand::kCheck: return RunCheck(*line);
    case Subcommand::kCheckProbe: return RunCheckProbe(*line);
    case Subcommand::kHelp:
    case Subcommand::kNone: break;  // answered above
  }
  return kExitUsage;
}

}  // namespace
}  // namespace vxq::host

int wmain(int argc, wchar_t** argv) {
  // A plug-in that fails must not wait on a dialog box; and the current
  // folder takes no part in finding the DLLs a plug-in needs.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetDllDirectoryW(L"");
  vxq::host::SetLanguage(vxq::host::ChooseLanguage());
  int status = vxq::host::kExitUsage;
  // Started from Explorer, in a console of its own: the window would close
  // before anyone read it.
  const bool alone = vxq::host::ConsoleIsOwnAlone();
  bool ended = false;  // by an exception
  try {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    if (alone && args.empty()) {
      vxq::host::ExplainCommandLine();
    } else {
      status = vxq::host::Run(std::move(args));
    }
  } catch (const std::bad_alloc&) {
    status = vxq::host::Refuse(vxq::host::Say(vxq::host::Msg::kOutOfMemory));
    ended = true;
  } catch (const std::exception& e) {
    status = vxq::host::Refuse(
        vxq::host::Say(vxq::host::Msg::kInternalErrorWhat, {vxq::host::Ascii(e.what())}));
    ended = true;
  } catch (...) {
    status = vxq::host::Refuse(vxq::host::Say(vxq::host::Msg::kInternalError));
    ended = true;
  }
  // With --json a run that ended so still ends with its end record.
  if (ended && vxq::host::JsonOutput() && !vxq::host::IsWorker())
    vxq::host::WriteOut(vxq::host::EndJson(status));
  if (vxq::host::IsWorker()) {
    // The supervisor goes by this. What the plug-ins left in the C run
    // time's buffers goes out; nothing of theirs runs any more (a module a
    // plug-in left loaded could hang or crash on the way out).
    vxq::host::WorkFinished(status);
    std::fflush(nullptr);
    vxq::host::EndWorker(static_cast<UINT>(status));
  }
  if (alone) vxq::host::WaitForEnter();
  return status;
}
