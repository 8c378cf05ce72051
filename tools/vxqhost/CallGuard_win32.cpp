/*
 * Keeps the description of the plug-in call in progress in one process-wide buffer, filled by a
 * guard and put back when it ends. On an unhandled exception the filter joins that text and the
 * exception code into one line on standard error, then ends the process. An empty buffer means no
 * call was named, so the line blames the host.
 */
#include "CallGuard_win32.h"

#include <windows.h>

#include <cstring>

#include "Commands.h"
#include "PartialOutput_win32.h"
#include "Utf8.h"

namespace vxqhost {
namespace {

// The call in progress as UTF-8, in fixed storage: the filter must neither
// allocate nor trust a heap the plug-in may have broken.
char g_call[1024] = "";

void SetCall(const std::string& what) {
  const std::size_t length = what.size() < sizeof g_call - 1 ? what.size() : sizeof g_call - 1;
  std::memcpy(g_call, what.data(), length);
  g_call[length] = '\0';
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  WriteCrashLine(GetStdHandle(STD_ERROR_HANDLE),
                 {"vxqhost: ", g_call[0] != '\0' ? g_call : "the host crashed"},
                 exception->ExceptionRecord->ExceptionCode);
  WriteWhereOutputEnds(0);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(kExitUsage));
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void WriteCrashLine(HANDLE stream, std::initializer_list<const char*> parts, DWORD code) noexcept {
  // A full g_call (1023 bytes) with prefix, code and line end takes 1056 bytes and fits; longer
  // texts lose their tail.
  char line[1024 + 64];
  std::size_t used = 0;
  auto put = [&](const char* text) {
    while (*text != '\0' && used < sizeof line - 1) line[used++] = *text++;
  };
  for (const char* part : parts) put(part);
  put(" (exception 0x");
  for (int shift = 28; shift >= 0; shift -= 4) {
    const char digits[] = "0123456789ABCDEF";
    if (used < sizeof line - 1) line[used++] = digits[(code >> shift) & 0xF];
  }
  put(")\n");
  DWORD written = 0;
  WriteFile(stream, line, static_cast<DWORD>(used), &written, nullptr);
}

void ReportPluginCrashes() { SetUnhandledExceptionFilter(OnCrash); }

// previous_ copies the buffer before the body overwrites it, so nested guards must end in reverse
// order.
CallGuard::CallGuard(const std::u16string& what) : previous_(g_call) {
  SetCall(vxq::host::EncodeUtf8(what));
}

CallGuard::~CallGuard() { SetCall(previous_); }

}  // namespace vxqhost
