#include "host/win32/Pe_win32.h"

#include "host/core/Messages.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "host/win32/Wide_win32.h"

namespace vxq::host {

const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
  if (module == nullptr) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = AtRva<const IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
  return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

const IMAGE_DATA_DIRECTORY* DataDirectory(HMODULE module, int index) {
  const IMAGE_NT_HEADERS* nt = NtHeaders(module);
  // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
  if (nt == nullptr || static_cast<DWORD>(index) >= nt->OptionalHeader.NumberOfRvaAndSizes)
    return nullptr;
  const IMAGE_DATA_DIRECTORY* dir = &nt->OptionalHeader.DataDirectory[index];
  return dir->VirtualAddress == 0 ? nullptr : dir;
}

std::optional<std::u16string> NotADll(const std::u16string& path) {
  const UniqueHandle file(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  // The DOS header, then the PE signature, the file header and the start
  // of the optional header (its magic) where e_lfanew points.
  IMAGE_DOS_HEADER dos{};
  struct {
    DWORD signature;
    IMAGE_FILE_HEADER file;
    WORD magic;
  } pe{};
  DWORD read = 0;
  std::optional<std::u16string> problem;
  if (!ReadFile(file.get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos ||
      dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) {
    problem = Say(Msg::kNoMzHeader);
  } else if (SetFilePointer(file.get(), dos.e_lfanew, nullptr, FILE_BEGIN) ==
                 INVALID_SET_FILE_POINTER ||
             !ReadFile(file.get(), &pe, sizeof pe, &read, nullptr) || read != sizeof pe ||
             pe.signature != IMAGE_NT_SIGNATURE) {
    problem = Say(Msg::kNoPeImage);
  } else if ((pe.file.Characteristics & IMAGE_FILE_DLL) == 0) {
    problem = Say(Msg::kProgramNotDll);
  } else if (pe.file.Machine != IMAGE_FILE_MACHINE_I386 ||
             pe.magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    problem = Say(Msg::kOtherMachine);
  }
  return problem;
}

std::optional<std::u16string> NotAModuleFile(const std::u16string& path) {
  switch (KindOf(path)) {
    case PathKind::kMissing: return Say(Msg::kDoesNotExist);
    case PathKind::kFolder: return Say(Msg::kFolderNotPlugin);
    case PathKind::kFile: break;
  }
  return NotADll(path);
}

}  // namespace vxq::host
