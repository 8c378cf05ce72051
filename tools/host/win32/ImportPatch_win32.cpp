#include "host/win32/ImportPatch_win32.h"

#include <cstring>

#include "host/win32/Pe_win32.h"

namespace vxq::host {
namespace {

bool WriteSlot(void** slot, const void* value) {
  DWORD old = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  *slot = const_cast<void*>(value);
  DWORD ignored = 0;
  VirtualProtect(slot, sizeof *slot, old, &ignored);
  FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
  return true;
}

}  // namespace

bool PatchExport(HMODULE module, const char* function, const void* replacement) {
  const IMAGE_DATA_DIRECTORY* dir = DataDirectory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (dir == nullptr) return false;
  const auto* exports = AtRva<const IMAGE_EXPORT_DIRECTORY>(module, dir->VirtualAddress);
  const auto* names = AtRva<const DWORD>(module, exports->AddressOfNames);
  const auto* ordinals = AtRva<const WORD>(module, exports->AddressOfNameOrdinals);
  auto* functions = AtRva<DWORD>(module, exports->AddressOfFunctions);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    if (std::strcmp(AtRva<const char>(module, names[i]), function) != 0) continue;
    // names[i] and ordinals[i] belong together, and the ordinal is a zero-based index into
    // functions, so it is checked against that table's size before use.
    if (ordinals[i] >= exports->NumberOfFunctions) return false;
    DWORD* slot = &functions[ordinals[i]];
    // With the module at 0x70000000 and the replacement at 0x00401000 this gives 0x90401000;
    // adding the base again wraps to 0x00401000 in 32 bits.
    const DWORD rva = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(replacement) -
                                         reinterpret_cast<UINT_PTR>(module));
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
    *slot = rva;
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof *slot, old, &ignored);
    return true;
  }
  return false;
}

bool PatchImport(HMODULE module, const char* dll, const char* function, const void* replacement,
                 void** original) {
  const IMAGE_DATA_DIRECTORY* dir = DataDirectory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (dir == nullptr) return false;

  for (auto* desc = AtRva<IMAGE_IMPORT_DESCRIPTOR>(module, dir->VirtualAddress); desc->Name != 0;
       ++desc) {
    if (lstrcmpiA(AtRva<const char>(module, desc->Name), dll) != 0) continue;
    // Names come from the lookup table (OriginalFirstThunk), which the
    // loader leaves alone; the address table (FirstThunk) holds what is
    // called. Matching by address would miss forwarded functions.
    if (desc->OriginalFirstThunk == 0) continue;
    auto* names = AtRva<IMAGE_THUNK_DATA>(module, desc->OriginalFirstThunk);
    auto* slots = AtRva<IMAGE_THUNK_DATA>(module, desc->FirstThunk);
    // Both tables advance in step, because the slot to patch has the same index as the name.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = AtRva<const IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      void** slot = reinterpret_cast<void**>(&slots->u1.Function);
      // Read before the slot is overwritten, so the caller has the old address even when WriteSlot
      // then fails.
      if (original != nullptr) *original = *slot;
      return WriteSlot(slot, replacement);
    }
  }
  return false;
}

}  // namespace vxq::host
