#include "vxqhost/win32/worker/CallGuard_win32.h"

#include <windows.h>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/PluginModule_win32.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {
namespace {

// The guard of the call in progress, or null; calls nest
// (VXQ_FreeProcess_OutData inside the guard of the VXQ_Process whose answer
// it frees), each guard naming the one it replaced.
const CallGuard* g_current = nullptr;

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
    : ownPlugin_(std::move(plugin)),
      ownCall_(std::move(call)),
      ownPlace_(std::move(place)),
      plugin_(ownPlugin_),
      call_(ownCall_),
      place_(ownPlace_),
      outer_(g_current) {
  g_current = this;
  Publish();
}

CallGuard::CallGuard(const std::u16string* plugin, MacroCall call, const CallSite* site)
    : plugin_(*plugin), site_(site), macroCall_(call), outer_(g_current) {
  g_current = this;
  Publish();
}

CallGuard::~CallGuard() {
  g_current = outer_;
  if (g_current != nullptr)
    g_current->Publish();
  else
    PublishNoCall();
}

void CallGuard::Publish() const {
  if (site_ != nullptr)
    PublishMacroCall(plugin_, macroCall_, *site_);
  else
    PublishCall(plugin_, call_, place_);
}

std::u16string VendorInfoCalls() {
  return Say(Msg::kCallInEither, {Ascii(kGetVendorInfoExport), Ascii(kFreeVendorInfoExport)});
}

}  // namespace vxq::host
