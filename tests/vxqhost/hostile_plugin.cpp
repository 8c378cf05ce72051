// A plug-in that does to the host's process what a plug-in can: ends it,
// hangs, crashes in a thread of its own, writes to standard output, turns
// off the process's crash reporting. The host must report each truthfully
// and keep its standard output to the expansion alone.
//
// Its identifier is "Hostile". VXQ_Process answers "[PARAMS]" unless the
// parameters, spaces cut off, name one of these:
//   exit-process, exit, _exit, abort, terminate
//                      the process ends: ExitProcess(0), the C run time's
//                      exit(0), _exit(0), abort(), TerminateProcess(itself, 0)
//   sleep              never returns
//   swallow-ctrl-c     installs a console control handler that takes every
//                      event (answers TRUE), then never returns
//   noise              writes "PLUGIN-NOISE" to standard output, through
//                      the handle and through the C run time, then answers
//   crash              reads a null pointer
//   late-crash         the same after three seconds in the call
//   big                answers 512 K units of lines of "x"
//   close-events       closes every handle of the process whose object is
//                      an event, as a plug-in that closes handles it never
//                      opened may close the host's, and answers as big does
//   thread-crash FILE  starts a thread that reads a null pointer once FILE
//                      exists, and answers as big does
//   thread-exit FILE   the same with a thread that calls ExitProcess(0)
//   hang-at-unload     answers, and the module never returns from its
//                      DLL_PROCESS_DETACH
//   spawn              starts lingerer.exe (from the folder above its own)
//                      for 25 s, handing it every handle it may inherit,
//                      as system() and _popen() do, and answers
//   spawn-chatter      the same, handing lingerer.exe its own standard
//                      handles as its standard streams, and lingerer.exe
//                      writes to them all the while; answers half a
//                      second later, its lines on their way
//   straight           writes "PLUGIN-STRAIGHT" to every handle of the
//                      process that leads to a pipe, a file or a character
//                      device (its own standard handles and those the
//                      command line names, the host's own, left out), and
//                      answers
// Built with HOSTILE_AT_LOAD set, it does something while it loads, before
// anything is called: 1 ends the process (ExitProcess(0)), 2 never returns,
// 3 clears the process's unhandled-exception filter, 4 does what spawn and
// straight do.
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "FixturePlugin.h"
#include "vxq_abi.h"

#ifndef HOSTILE_AT_LOAD
#define HOSTILE_AT_LOAD 0
#endif

namespace {

HMODULE g_module = nullptr;
bool g_hangAtUnload = false;
wchar_t g_signal[MAX_PATH];  // the file thread-crash and thread-exit wait for

// Takes Ctrl+C, Ctrl+Break and the rest: none reaches the host's handler.
BOOL WINAPI SwallowControl(DWORD) { return TRUE; }

DWORD WINAPI CrashOnSignal(void*) {
  while (GetFileAttributesW(g_signal) == INVALID_FILE_ATTRIBUTES) Sleep(5);
  return *static_cast<volatile DWORD*>(nullptr);
}

DWORD WINAPI ExitOnSignal(void*) {
  while (GetFileAttributesW(g_signal) == INVALID_FILE_ATTRIBUTES) Sleep(5);
  ExitProcess(0);
}

// 512 K units, lines of 63 "x" and a line end: a few of them are more
// than every pipe between the host and its reader holds.
VXQ_WideChar* BigAnswer() {
  constexpr std::size_t kUnits = std::size_t{1} << 19;
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(fixture::g_heap, 0, (kUnits + 1) * 2));
  if (answer == nullptr) return nullptr;
  for (std::size_t i = 0; i < kUnits; ++i) answer[i] = i % 64 == 63 ? u'\n' : u'x';
  answer[kUnits] = 0;
  return answer;
}

void Noise() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "PLUGIN-NOISE\n", 13, &written, nullptr);
  std::fputs("PLUGIN-NOISE\n", stdout);
  std::fflush(stdout);
}

// Starts lingerer.exe for 25 s with every inheritable handle, writing all
// the while when `chatter`; false when it could not.
bool Spawn(bool chatter = false) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  wchar_t* slash = std::wcsrchr(path, L'\\');
  if (slash == nullptr) return false;
  *slash = 0;
  slash = std::wcsrchr(path, L'\\');
  if (slash == nullptr || (slash - path) + 20 >= MAX_PATH) return false;
  std::wcscpy(slash + 1, L"lingerer.exe");
  wchar_t commandLine[MAX_PATH + 16];
  std::swprintf(commandLine, MAX_PATH + 16, L"\"%ls\" 25%ls", path, chatter ? L" chatter" : L"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (chatter) {  // its standard streams named, as _popen() and system() name them
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// Whether the command line names `value` as a word of its own.
bool Named(ULONG_PTR value) {
  wchar_t word[16];
  std::swprintf(word, 16, L" %lu ", static_cast<unsigned long>(value));
  const wchar_t* line = GetCommandLineW();
  return std::wcsstr(line, word) != nullptr;
}

void Straight() {
  for (ULONG_PTR value = 4; value <= 4096; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    if (handle == GetStdHandle(STD_INPUT_HANDLE) || handle == GetStdHandle(STD_OUTPUT_HANDLE) ||
        handle == GetStdHandle(STD_ERROR_HANDLE) || Named(value))
      continue;
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) continue;
    DWORD written = 0;
    WriteFile(handle, "PLUGIN-STRAIGHT\n", 16, &written, nullptr);
  }
}

void CloseEvents() {
  using QueryObject = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<QueryObject>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  if (query == nullptr) return;
  constexpr int kObjectTypeInformation = 2;
  for (ULONG_PTR value = 4; value <= 4096; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    alignas(8) unsigned char type[512];  // the type's name first
    if (query(handle, kObjectTypeInformation, type, sizeof type, nullptr) < 0) continue;
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(type);
    if (name->Length == 10 && std::wmemcmp(name->Buffer, L"Event", 5) == 0) CloseHandle(handle);
  }
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    if (HOSTILE_AT_LOAD == 4) {
      Spawn();
      Straight();
    }
    if (HOSTILE_AT_LOAD == 1) ExitProcess(0);
    if (HOSTILE_AT_LOAD == 2) Sleep(INFINITE);
    if (HOSTILE_AT_LOAD == 3) SetUnhandledExceptionFilter(nullptr);
    return fixture::CreateHeap();
  }
  if (reason == DLL_PROCESS_DETACH) {
    if (g_hangAtUnload) Sleep(INFINITE);
    fixture::DestroyHeap();
  }
  return TRUE;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  const std::u16string_view params = fixture::Params(Params);
  const std::u16string_view command = Trimmed(params);
  if (command == u"exit-process") ExitProcess(0);
  if (command == u"exit") std::exit(0);
  if (command == u"_exit") _exit(0);
  if (command == u"abort") std::abort();
  if (command == u"terminate") TerminateProcess(GetCurrentProcess(), 0);
  if (command == u"sleep") Sleep(INFINITE);
  if (command == u"swallow-ctrl-c" && SetConsoleCtrlHandler(SwallowControl, TRUE)) Sleep(INFINITE);
  if (command == u"late-crash") Sleep(3000);
  if (command == u"crash" || command == u"late-crash")
    return *static_cast<volatile int32_t*>(nullptr);
  if (command == u"noise") Noise();
  if (command == u"spawn" && !Spawn()) return VXQ_FAILED;
  if (command == u"spawn-chatter") {
    if (!Spawn(true)) return VXQ_FAILED;
    Sleep(500);  // until its lines are on their way
  }
  if (command == u"straight") Straight();
  if (command == u"hang-at-unload") g_hangAtUnload = true;
  if (command == u"close-events") CloseEvents();
  if (command == u"big" || command == u"close-events") {
    Data->OutData = BigAnswer();
    return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
  }
  constexpr std::u16string_view kThreadCrash = u"thread-crash ", kThreadExit = u"thread-exit ";
  const bool crashes = command.substr(0, kThreadCrash.size()) == kThreadCrash;
  if (crashes || command.substr(0, kThreadExit.size()) == kThreadExit) {
    const std::u16string_view file =
        command.substr(crashes ? kThreadCrash.size() : kThreadExit.size());
    if (file.size() >= MAX_PATH) return VXQ_FAILED;
    std::memcpy(g_signal, file.data(), file.size() * 2);
    g_signal[file.size()] = 0;
    const HANDLE thread =
        CreateThread(nullptr, 0, crashes ? CrashOnSignal : ExitOnSignal, nullptr, 0, nullptr);
    if (thread == nullptr) return VXQ_FAILED;
    CloseHandle(thread);
    Data->OutData = BigAnswer();
    return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
  }
  Data->OutData = fixture::Bracketed(params);
  return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  return fixture::FreeAnswer(Data);
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  return fixture::GiveVendorInfo(Info, u"Hostile", u"Hostile",
                                 u"Does to the host's process what a plug-in can");
}

// The texts are constants of the module: nothing to release.
extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo*) noexcept { return VXQ_OK; }

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  return fixture::GiveMenuInfo(Menu, u"Hostile", u"%extrn(hostile, x)");
}
