// A plug-in that keeps every rule of the host's side of the interface but
// talks while it loads: DllMain writes 80 KiB to standard output, more than
// a pipe holds, before the host has called anything. A host that reads a
// child's output only after the child ends waits on it for ever; `vxqhost
// check` must read while its probes run.
//
// Its identifier is "Loud"; VXQ_Process answers "[PARAMS]", the parameters
// as the host passed them. Its vendor and menu texts are constants of the
// module (outside the process heap, nothing to release); its answers are
// blocks of its own heap.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "vxq_abi.h"

namespace {

HANDLE g_heap = nullptr;  // the plug-in's own heap, for its answers

// 80 KiB: more than the 64 KiB a pipe between a host and its child holds.
constexpr DWORD kChatterBytes = 80 * 1024;

void Chatter() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  char line[64];
  std::memset(line, '.', sizeof line - 1);
  line[sizeof line - 1] = '\n';
  for (DWORD sent = 0; sent < kChatterBytes; sent += sizeof line) {
    DWORD written = 0;
    if (!WriteFile(out, line, sizeof line, &written, nullptr)) return;
  }
}

VXQ_WideChar* Constant(const char16_t* text) {
  return const_cast<VXQ_WideChar*>(reinterpret_cast<const VXQ_WideChar*>(text));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_heap = HeapCreate(0, 0, 0);
    Chatter();
  }
  if (reason == DLL_PROCESS_DETACH && g_heap != nullptr) HeapDestroy(g_heap);
  return reason != DLL_PROCESS_ATTACH || g_heap != nullptr;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  const std::u16string_view params =
      Params != nullptr ? reinterpret_cast<const char16_t*>(Params) : u"";
  const std::size_t length = params.size();
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(g_heap, 0, (length + 3) * 2));
  if (answer == nullptr) return VXQ_FAILED;
  answer[0] = u'[';
  std::memcpy(answer + 1, params.data(), length * 2);
  answer[length + 1] = u']';
  answer[length + 2] = 0;
  Data->OutData = answer;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  if (Data != nullptr && Data->OutData != nullptr) {
    HeapFree(g_heap, 0, Data->OutData);
    Data->OutData = nullptr;
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info == nullptr || Info->Size != sizeof(VXQ_VendorInfo)) return VXQ_FAILED;
  // Mask 0 asks for all four texts; bits above the four mean nothing.
  const uint32_t mask = Info->Mask == 0 ? 15 : Info->Mask & 15;
  Info->Id = mask & VXQ_MASK_ID ? Constant(u"Loud") : nullptr;
  Info->Name = mask & VXQ_MASK_NAME ? Constant(u"Loud echo") : nullptr;
  Info->Author = mask & VXQ_MASK_AUTHOR ? Constant(u"vxqhost tests") : nullptr;
  Info->Description =
      mask & VXQ_MASK_DESCRIPTION ? Constant(u"Answers [PARAMS]; talks while it loads") : nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info != nullptr) Info->Id = Info->Name = Info->Author = Info->Description = nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  if (Menu == nullptr || Menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = Constant(u"Loud");
  Menu->Text = Constant(u"%extrn(loud, sample)");
  return VXQ_OK;
}
