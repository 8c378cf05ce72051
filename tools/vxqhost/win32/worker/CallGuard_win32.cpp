#include "vxqhost/win32/worker/CallGuard_win32.h"

#include <windows.h>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Plugin_win32.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {
namespace {

// The call in progress; calls nest (VXQ_FreeProcess_OutData inside the
// guard of the VXQ_Process whose answer it frees).
PluginCall g_current;
bool g_inCall = false;

}  // namespace

void WriteCrashLine(HANDLE stream, std::initializer_list<const char*> parts, DWORD code) noexcept {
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

CallGuard::CallGuard(std::u16string plugin, std::u16string call, std::u16string place)
    : previous_(g_current), hadPrevious_(g_inCall) {
  g_current = {std::move(plugin), std::move(call), std::move(place)};
  g_inCall = true;
  PublishCall(&g_current);
}

CallGuard::~CallGuard() {
  g_current = std::move(previous_);
  g_inCall = hadPrevious_;
  PublishCall(g_inCall ? &g_current : nullptr);
}

std::u16string VendorInfoCalls() {
  return Say(Msg::kCallInEither, {Ascii(kGetVendorInfoExport), Ascii(kFreeVendorInfoExport)});
}

}  // namespace vxq::host
