// A plug-in that answers every macro with the ANSI code page of the
// process it runs in, GetACP() in decimal: what a plug-in inside vxqhost
// sees of the system's code page. Its identifier is "CodePage"; its texts
// are constants of the module, its answers blocks of its own heap.
#include <windows.h>

#include "vxq_abi.h"

namespace {

HANDLE g_heap = nullptr;  // the plug-in's own heap, for its answers

VXQ_WideChar* Constant(const char16_t* text) {
  return const_cast<VXQ_WideChar*>(reinterpret_cast<const VXQ_WideChar*>(text));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_heap = HeapCreate(0, 0, 0);
  if (reason == DLL_PROCESS_DETACH && g_heap != nullptr) HeapDestroy(g_heap);
  return reason != DLL_PROCESS_ATTACH || g_heap != nullptr;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar*, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  // Ten digits hold any 32-bit number; written from the end.
  VXQ_WideChar digits[10];
  SIZE_T count = 0;
  for (UINT rest = GetACP(); count == 0 || rest != 0; rest /= 10)
    digits[count++] = static_cast<VXQ_WideChar>(u'0' + rest % 10);
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(g_heap, 0, (count + 1) * 2));
  if (answer == nullptr) return VXQ_FAILED;
  for (SIZE_T i = 0; i < count; ++i) answer[i] = digits[count - 1 - i];
  answer[count] = 0;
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
  Info->Id = mask & VXQ_MASK_ID ? Constant(u"CodePage") : nullptr;
  Info->Name = mask & VXQ_MASK_NAME ? Constant(u"Code page") : nullptr;
  Info->Author = mask & VXQ_MASK_AUTHOR ? Constant(u"vxqhost tests") : nullptr;
  Info->Description =
      mask & VXQ_MASK_DESCRIPTION ? Constant(u"Answers the process's ANSI code page") : nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info != nullptr) Info->Id = Info->Name = Info->Author = Info->Description = nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  if (Menu == nullptr || Menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = Constant(u"Code page");
  Menu->Text = Constant(u"%extrn(codepage, x)");
  return VXQ_OK;
}
