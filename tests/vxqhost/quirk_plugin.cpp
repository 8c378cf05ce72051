// A plug-in that does what is harmless under a host without a debugger but
// makes Windows raise an exception when one is attached: it closes a
// handle that is not open and one protected from closing, sends text to
// OutputDebugString, names its thread by the debuggers' convention, and
// raises and handles exceptions of its own. It answers with what it saw,
// so that the same macro under vxqhost and under plainhost.exe (a host
// with no debugger) must give the same answer.
//
// Its identifier is "Quirk". VXQ_Process answers, for the parameters
// (spaces cut off):
//   close-invalid    CloseHandle of a handle value never opened: its
//                    result and the last error
//   close-protected  CloseHandle of an event protected from closing
//   debug-string     OutputDebugStringA and OutputDebugStringW
//   thread-name      the thread-naming exception, 0x406D1388, handled by
//                    the plug-in as the convention asks
//   raise-invalid-handle
//                    STATUS_INVALID_HANDLE raised by the plug-in itself and
//                    handled by it
//   raise N          N exceptions raised and handled by the plug-in
//   free-invalid     HeapFree of a block the heap never handed out
//   at-load          what each of the first four gave in DllMain, when
//                    built with QUIRK_AT_LOAD (quirkload.vxq), which does
//                    them there
// each followed by the exceptions a vectored handler of the plug-in's saw
// meanwhile ("seen: none" when it saw none).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "FixturePlugin.h"
#include "vxq_abi.h"

namespace {

std::string g_atLoad;  // what DllMain saw

// The exception the plug-in raises for itself, and the one that names a
// thread for a debugger.
constexpr DWORD kOwnException = 0xE0515200;
constexpr DWORD kThreadNaming = 0x406D1388;

// The exceptions the vectored handler saw in the thread it watches (the
// host's, while a command runs), as text; the plug-in's own exceptions
// and the one the command raises are continued, as the plug-in's own
// handlers would.
void* g_watch = nullptr;
std::string g_seen;
long g_ownSeen = 0;
volatile DWORD g_watched = 0;
DWORD g_continued = 0;  // the one other exception the handler continues

LONG CALLBACK Watch(EXCEPTION_POINTERS* pointers) {
  if (g_watched != GetCurrentThreadId()) return EXCEPTION_CONTINUE_SEARCH;
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  if (code == kOwnException) {
    ++g_ownSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  char text[16];
  std::snprintf(text, sizeof text, " 0x%08lX", static_cast<unsigned long>(code));
  g_seen += text;
  return code == g_continued ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

std::string Result(BOOL ok) {
  char text[48];
  std::snprintf(text, sizeof text, "%s, error %lu", ok ? "TRUE" : "FALSE",
                ok ? 0ul : static_cast<unsigned long>(GetLastError()));
  return text;
}

std::string Do(std::string_view command) {
  if (command == "close-invalid") {
    SetLastError(0);
    return Result(CloseHandle(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x00FEDCB8))));
  }
  if (command == "close-protected") {
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetHandleInformation(event, HANDLE_FLAG_PROTECT_FROM_CLOSE, HANDLE_FLAG_PROTECT_FROM_CLOSE);
    SetLastError(0);
    const std::string result = Result(CloseHandle(event));
    SetHandleInformation(event, HANDLE_FLAG_PROTECT_FROM_CLOSE, 0);
    CloseHandle(event);
    return result;
  }
  if (command == "debug-string") {
    OutputDebugStringA("quirk: A\n");
    OutputDebugStringW(L"quirk: W\n");
    return "sent";
  }
  if (command == "thread-name") {
    // The record the convention gives: type 0x1000, the name, the thread
    // (-1, the caller), flags.
    const ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>("quirk"),
                               static_cast<ULONG_PTR>(-1), 0};
    g_continued = kThreadNaming;
    RaiseException(kThreadNaming, 0, 4, info);
    return "named";
  }
  if (command == "raise-invalid-handle") {
    // The code the system raises for a debugger, raised by the plug-in.
    g_continued = STATUS_INVALID_HANDLE;
    RaiseException(STATUS_INVALID_HANDLE, 0, 0, nullptr);
    return "raised";
  }
  if (command.substr(0, 6) == "raise ") {
    const long count = std::strtol(std::string(command.substr(6)).c_str(), nullptr, 10);
    g_ownSeen = 0;
    for (long i = 0; i < count; ++i) RaiseException(kOwnException, 0, 0, nullptr);
    return "handled " + std::to_string(g_ownSeen);
  }
  if (command == "free-invalid") {
    // A block the heap never handed out.
    static char notABlock[64];
    SetLastError(0);
    return Result(HeapFree(fixture::g_heap, 0, notABlock + 16));
  }
  return "unknown";
}

// `command`'s answer and what the handler saw meanwhile.
std::string Watched(std::string_view command) {
  g_seen.clear();
  g_continued = 0;
  g_watched = GetCurrentThreadId();
  const std::string result = Do(command);
  g_watched = 0;
  return std::string(command) + ": " + result + "; seen:" + (g_seen.empty() ? " none" : g_seen);
}

VXQ_WideChar* Answer(const std::string& text) {
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(fixture::g_heap, 0, (text.size() + 1) * 2));
  if (answer == nullptr) return nullptr;
  for (std::size_t i = 0; i < text.size(); ++i) answer[i] = static_cast<unsigned char>(text[i]);
  answer[text.size()] = 0;
  return answer;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const bool heap = fixture::CreateHeap();
    g_watch = AddVectoredExceptionHandler(1, Watch);
#ifdef QUIRK_AT_LOAD
    for (const char* command : {"close-invalid", "close-protected", "debug-string", "thread-name"})
      g_atLoad += (g_atLoad.empty() ? "" : " | ") + Watched(command);
#endif
    return heap;
  }
  if (reason == DLL_PROCESS_DETACH) {
    if (g_watch != nullptr) RemoveVectoredExceptionHandler(g_watch);
    fixture::DestroyHeap();
  }
  return TRUE;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData) || Params == nullptr)
    return VXQ_FAILED;
  std::string command;
  for (const VXQ_WideChar* c = Params; *c != 0; ++c)
    command += static_cast<char>(*c < 128 ? *c : '?');
  command.erase(0, command.find_first_not_of(' '));
  command.erase(command.find_last_not_of(' ') + 1);
  Data->OutData = Answer(command == "at-load" ? g_atLoad : Watched(command));
  return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  return fixture::FreeAnswer(Data);
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  return fixture::GiveVendorInfo(Info, u"Quirk", u"Quirk", u"Harmless without a debugger");
}

// The texts are constants of the module: nothing to release.
extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo*) noexcept { return VXQ_OK; }

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  return fixture::GiveMenuInfo(Menu, u"Quirk", u"%extrn(quirk, debugger)");
}
