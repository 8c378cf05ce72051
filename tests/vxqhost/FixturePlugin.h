// What the host tests' fixture plug-ins (the *_plugin.cpp beside this file)
// do alike, so that each of their sources holds only what sets it apart: a
// heap of the plug-in's own for its answers, made as the module loads and
// destroyed as it unloads; answers of the form "[PARAMS]" in it, given back
// by VXQ_FreeProcess_OutData; and vendor and menu texts that are constants
// of the module (outside the process heap, nothing to release).
//
// Each helper is the body of an operation, or the part every fixture that
// keeps the rules writes the same; a fixture that breaks a rule on purpose
// writes that operation itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "vxq_abi.h"

namespace fixture {

inline HANDLE g_heap = nullptr;  // the plug-in's own heap, for its answers

// DllMain's part at DLL_PROCESS_ATTACH: false when there is no heap, so
// that the module does not load.
inline bool CreateHeap() {
  g_heap = HeapCreate(0, 0, 0);
  return g_heap != nullptr;
}

// DllMain's part at DLL_PROCESS_DETACH: every answer not given back goes
// with the heap.
inline void DestroyHeap() {
  if (g_heap != nullptr) HeapDestroy(g_heap);
}

// A text of the module as the records hold it.
inline VXQ_WideChar* Constant(const char16_t* text) {
  return const_cast<VXQ_WideChar*>(reinterpret_cast<const VXQ_WideChar*>(text));
}

// The parameters VXQ_Process was handed; empty for a null pointer.
inline std::u16string_view Params(const VXQ_WideChar* params) {
  return params != nullptr ? reinterpret_cast<const char16_t*>(params) : u"";
}

// "[TEXT]" in the plug-in's heap; null when the heap has no room.
inline VXQ_WideChar* Bracketed(std::u16string_view text) {
  auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(g_heap, 0, (text.size() + 3) * 2));
  if (answer == nullptr) return nullptr;
  answer[0] = u'[';
  std::memcpy(answer + 1, text.data(), text.size() * 2);
  answer[text.size() + 1] = u']';
  answer[text.size() + 2] = 0;
  return answer;
}

// VXQ_FreeProcess_OutData: the answer back to the heap, OutData null.
inline int32_t FreeAnswer(VXQ_ProcessData* data) {
  if (data != nullptr && data->OutData != nullptr) {
    HeapFree(g_heap, 0, data->OutData);
    data->OutData = nullptr;
  }
  return VXQ_OK;
}

// VXQ_GetVendorInfo with constant texts, the author "vxqhost tests".
inline int32_t GiveVendorInfo(VXQ_VendorInfo* info, const char16_t* id, const char16_t* name,
                              const char16_t* description) {
  if (info == nullptr || info->Size != sizeof(VXQ_VendorInfo)) return VXQ_FAILED;
  // Mask 0 asks for all four texts; bits above the four mean nothing.
  const uint32_t mask = info->Mask == 0 ? 15 : info->Mask & 15;
  info->Id = mask & VXQ_MASK_ID ? Constant(id) : nullptr;
  info->Name = mask & VXQ_MASK_NAME ? Constant(name) : nullptr;
  info->Author = mask & VXQ_MASK_AUTHOR ? Constant(u"vxqhost tests") : nullptr;
  info->Description = mask & VXQ_MASK_DESCRIPTION ? Constant(description) : nullptr;
  return VXQ_OK;
}

// VXQ_FreeVendorInfo of constant texts: nothing to release; the fields
// are cleared.
inline int32_t ClearVendorInfo(VXQ_VendorInfo* info) {
  if (info != nullptr) info->Id = info->Name = info->Author = info->Description = nullptr;
  return VXQ_OK;
}

// VXQ_GetMenuInfo with constant texts.
inline int32_t GiveMenuInfo(VXQ_MenuInfo* menu, const char16_t* caption, const char16_t* text) {
  if (menu == nullptr || menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  menu->Caption = Constant(caption);
  menu->Text = Constant(text);
  return VXQ_OK;
}

}  // namespace fixture
