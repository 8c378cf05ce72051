// A plug-in that breaks some of the host's rules on purpose, for the tests
// of `vxqhost check`, and answers every macro with its own parameters, for
// the tests of how the host cuts macros out of a template.
//
// Its identifier is "Echo". VXQ_Process answers "[PARAMS]" (the parameters
// exactly as the host passed them), or -1 for the parameters "fail"; for
// the parameters "crash" it reads a null pointer, and VXQ_FreeProcess_OutData
// does so when handed back the answer to "crash in free". The faults:
// - VXQ_GetVendorInfo ignores Size (Mask it keeps), and its texts are
//   blocks of the process heap;
// - VXQ_GetMenuInfo dereferences a null record, and its template text has
//   no NUL: it ends flush against memory that cannot be read.
// Everything else keeps the rules: the other Size checks, Mask, the free
// operations' answers, the answers' own heap.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "vxq_abi.h"

namespace {

HANDLE g_heap = nullptr;  // the plug-in's own heap, for its answers

VXQ_WideChar* CopyInto(HANDLE heap, const VXQ_WideChar* text, std::size_t length) {
  auto* block = static_cast<VXQ_WideChar*>(HeapAlloc(heap, 0, (length + 1) * sizeof *text));
  if (block == nullptr) return nullptr;
  std::memcpy(block, text, length * sizeof *text);
  block[length] = 0;
  return block;
}

VXQ_WideChar* ProcessHeapText(const char16_t* text) {
  return CopyInto(GetProcessHeap(), reinterpret_cast<const VXQ_WideChar*>(text),
                  std::u16string_view(text).size());
}

// The menu template without its NUL, its last unit the last of a readable
// page that a no-access page follows.
VXQ_WideChar* UnterminatedText() {
  static VXQ_WideChar* text = nullptr;
  if (text != nullptr) return text;
  constexpr char16_t kText[] = u"%extrn(echo, sample)";
  constexpr std::size_t kUnits = sizeof kText / sizeof kText[0] - 1;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  auto* pages = static_cast<BYTE*>(
      VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (pages == nullptr) return nullptr;
  DWORD old = 0;
  VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old);
  text = reinterpret_cast<VXQ_WideChar*>(pages + system.dwPageSize) - kUnits;
  std::memcpy(text, kText, kUnits * sizeof *text);
  return text;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_heap = HeapCreate(0, 0, 0);
  if (reason == DLL_PROCESS_DETACH && g_heap != nullptr) HeapDestroy(g_heap);
  return reason != DLL_PROCESS_ATTACH || g_heap != nullptr;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  const std::u16string_view params =
      Params != nullptr ? reinterpret_cast<const char16_t*>(Params) : u"";
  if (params == u"fail") return VXQ_FAILED;
  if (params == u"crash") return *static_cast<volatile int32_t*>(nullptr);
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
  if (Data != nullptr && Data->OutData != nullptr &&
      std::u16string_view(reinterpret_cast<const char16_t*>(Data->OutData)) == u"[crash in free]")
    return *static_cast<volatile int32_t*>(nullptr);
  if (Data != nullptr && Data->OutData != nullptr) {
    HeapFree(g_heap, 0, Data->OutData);
    Data->OutData = nullptr;
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info == nullptr) return VXQ_FAILED;  // but Size goes unchecked
  const uint32_t mask = Info->Mask == 0 ? 15 : Info->Mask;
  Info->Id = mask & VXQ_MASK_ID ? ProcessHeapText(u"Echo") : nullptr;
  Info->Name = mask & VXQ_MASK_NAME ? ProcessHeapText(u"Faulty echo") : nullptr;
  Info->Author = mask & VXQ_MASK_AUTHOR ? ProcessHeapText(u"vxqhost tests") : nullptr;
  Info->Description = mask & VXQ_MASK_DESCRIPTION
                          ? ProcessHeapText(u"Answers [PARAMS]; breaks host rules on purpose")
                          : nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info != nullptr) {
    for (VXQ_WideChar* text : {Info->Id, Info->Name, Info->Author, Info->Description})
      if (text != nullptr) HeapFree(GetProcessHeap(), 0, text);
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  // No null check: a null record is read from.
  if (*static_cast<volatile int32_t*>(&Menu->Size) != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = CopyInto(g_heap, reinterpret_cast<const VXQ_WideChar*>(u"Echo"), 4);
  Menu->Text = UnterminatedText();
  return VXQ_OK;
}
