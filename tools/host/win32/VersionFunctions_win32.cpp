#include "host/win32/VersionFunctions_win32.h"

namespace vxq::host {
namespace {

struct VersionFunctions {
  decltype(&GetFileVersionInfoSizeW) size = nullptr;
  decltype(&GetFileVersionInfoW) read = nullptr;
  decltype(&VerQueryValueW) query = nullptr;
};

template <typename Fn>
void Take(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded from the system folder by its full path: an import of it, not a
// known DLL, would be looked for beside the program first.
const VersionFunctions& Version() {
  static const VersionFunctions functions = [] {
    VersionFunctions found;
    constexpr wchar_t kName[] = L"\\version.dll";
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + sizeof kName / sizeof *kName > MAX_PATH) return found;
    CopyMemory(path + length, kName, sizeof kName);
    const HMODULE module = LoadLibraryW(path);
    if (module == nullptr) return found;
    Take(module, "GetFileVersionInfoSizeW", found.size);
    Take(module, "GetFileVersionInfoW", found.read);
    Take(module, "VerQueryValueW", found.query);
    if (found.size == nullptr || found.read == nullptr || found.query == nullptr) found = {};
    return found;
  }();
  return functions;
}

}  // namespace

DWORD VersionInfoSize(LPCWSTR path) {
  DWORD ignored = 0;
  return Version().size != nullptr ? Version().size(path, &ignored) : 0;
}

bool ReadVersionInfo(LPCWSTR path, DWORD size, void* data) {
  return Version().read != nullptr && Version().read(path, 0, size, data);
}

bool QueryVersionValue(const void* block, LPCWSTR name, void** value, UINT* length) {
  return Version().query != nullptr && Version().query(block, name, value, length);
}

}  // namespace vxq::host
