// A plug-in that tells what it was loaded under, for the tests of the
// locale the host runs under: identifier "Locale", and every macro answers
// "ACP n, thread ll-CC" with the process's ANSI code page (GetACP()) and
// the name of the thread locale the host loaded it under. It keeps every
// rule of the interface.
#include <windows.h>

#include <initializer_list>
#include <string_view>

#include "vxq_abi.h"

namespace {

HANDLE g_heap = nullptr;  // the plug-in's own heap, for its texts
LCID g_loadLocale = 0;    // the thread locale it was loaded under

VXQ_WideChar* NewText(std::u16string_view text) {
  auto* block = static_cast<VXQ_WideChar*>(HeapAlloc(g_heap, 0, (text.size() + 1) * 2));
  if (block == nullptr) return nullptr;
  for (std::size_t i = 0; i < text.size(); ++i) block[i] = text[i];
  block[text.size()] = 0;
  return block;
}

// "ACP n, thread NAME" (like this file's other parts, without the C++
// library's DLLs).
VXQ_WideChar* Answer() {
  char16_t text[32 + LOCALE_NAME_MAX_LENGTH] = u"ACP ";
  std::size_t length = 4;
  char16_t digits[12];
  std::size_t count = 0;
  for (UINT codePage = GetACP(); count == 0 || codePage != 0; codePage /= 10)
    digits[count++] = static_cast<char16_t>(u'0' + codePage % 10);
  while (count > 0) text[length++] = digits[--count];
  for (char16_t c : std::u16string_view(u", thread ")) text[length++] = c;
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
  LCIDToLocaleName(g_loadLocale, name, LOCALE_NAME_MAX_LENGTH, 0);
  for (const wchar_t* c = name; *c != 0; ++c) text[length++] = static_cast<char16_t>(*c);
  return NewText(std::u16string_view(text, length));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_heap = HeapCreate(0, 0, 0);
    g_loadLocale = GetThreadLocale();
  }
  if (reason == DLL_PROCESS_DETACH && g_heap != nullptr) HeapDestroy(g_heap);
  return reason != DLL_PROCESS_ATTACH || g_heap != nullptr;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar*, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  VXQ_WideChar* answer = Answer();
  if (answer == nullptr) return VXQ_FAILED;
  Data->OutData = answer;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  if (Data != nullptr && Data->Size == sizeof(VXQ_ProcessData) && Data->OutData != nullptr) {
    HeapFree(g_heap, 0, Data->OutData);
    Data->OutData = nullptr;
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info == nullptr || Info->Size != sizeof(VXQ_VendorInfo)) return VXQ_FAILED;
  const uint32_t mask = Info->Mask == 0 ? 15 : Info->Mask;
  Info->Id = mask & VXQ_MASK_ID ? NewText(u"Locale") : nullptr;
  Info->Name = mask & VXQ_MASK_NAME ? NewText(u"Load locale") : nullptr;
  Info->Author = mask & VXQ_MASK_AUTHOR ? NewText(u"vxqhost tests") : nullptr;
  Info->Description = mask & VXQ_MASK_DESCRIPTION
                          ? NewText(u"Answers its ANSI code page and thread locale")
                          : nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info == nullptr || Info->Size != sizeof(VXQ_VendorInfo)) return VXQ_FAILED;
  for (VXQ_WideChar** text : {&Info->Id, &Info->Name, &Info->Author, &Info->Description}) {
    if (*text != nullptr) HeapFree(g_heap, 0, *text);
    *text = nullptr;
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  if (Menu == nullptr || Menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = NewText(u"Load locale");
  Menu->Text = NewText(u"%extrn(locale, x)");
  return VXQ_OK;
}
