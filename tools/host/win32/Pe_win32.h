// The parts of a PE image a host reads: of a loaded module (the headers,
// a data directory) and of a file on disk before it is loaded (whether it
// is a DLL this 32-bit host can load at all).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vxq::host {

// The address `rva` bytes into a loaded module.
template <typename T>
T* AtRva(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// The NT headers of a loaded module, or null when it has none.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module);

// One data directory of a loaded module (IMAGE_DIRECTORY_ENTRY_EXPORT,
// ..._IMPORT); null when the module has no such directory.
const IMAGE_DATA_DIRECTORY* DataDirectory(HMODULE module, int index);

// What keeps the file at `path` from being a 32-bit Windows DLL, read from
// its headers: "is not a Windows DLL (no MZ header)", "is a program, not a
// DLL", "is a 64-bit DLL; vxqhost is 32-bit", ...; nothing when it is one.
// Says nothing either when the file cannot be read (LoadLibrary will say).
std::optional<std::u16string> NotADll(const std::u16string& path);

// The same, and before it whether there is a file at all: "does not
// exist", "is a folder, not a plug-in"; nothing for a DLL this host can
// load. What `info`, `menu` and `check` refuse.
std::optional<std::u16string> NotAModuleFile(const std::u16string& path);

}  // namespace vxq::host
