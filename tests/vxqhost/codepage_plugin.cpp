// A plug-in that answers every macro with the ANSI code page of the
// process it runs in, GetACP() in decimal: what a plug-in inside vxqhost
// sees of the system's code page. Its identifier is "CodePage"; its texts
// are constants of the module, its answers blocks of its own heap.
#include <windows.h>

#include "FixturePlugin.h"
#include "vxq_abi.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return fixture::CreateHeap();
  if (reason == DLL_PROCESS_DETACH) fixture::DestroyHeap();
  return TRUE;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar*, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  // Ten digits hold any 32-bit number; written from the end.
  VXQ_WideChar digits[10];
  SIZE_T count = 0;
  for (UINT rest = GetACP(); count == 0 || rest != 0; rest /= 10)
    digits[count++] = static_cast<VXQ_WideChar>(u'0' + rest % 10);
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(fixture::g_heap, 0, (count + 1) * 2));
  if (answer == nullptr) return VXQ_FAILED;
  for (SIZE_T i = 0; i < count; ++i) answer[i] = digits[count - 1 - i];
  answer[count] = 0;
  Data->OutData = answer;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  return fixture::FreeAnswer(Data);
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  return fixture::GiveVendorInfo(Info, u"CodePage", u"Code page",
                                 u"Answers the process's ANSI code page");
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  return fixture::ClearVendorInfo(Info);
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  return fixture::GiveMenuInfo(Menu, u"Code page", u"%extrn(codepage, x)");
}
