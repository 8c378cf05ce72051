// A plug-in module as a host sees it: loaded with LoadLibrary, its five
// operations resolved by name.
#pragma once

#include <windows.h>

#include <string>

#include "vxq_abi.h"

namespace vxqhost {

struct Plugin {
  HMODULE module = nullptr;
  VXQ_ProcessFn Process = nullptr;
  VXQ_FreeProcessOutDataFn FreeProcessOutData = nullptr;
  VXQ_GetVendorInfoFn GetVendorInfo = nullptr;
  VXQ_FreeVendorInfoFn FreeVendorInfo = nullptr;
  VXQ_GetMenuInfoFn GetMenuInfo = nullptr;
};

// Loads the module at `path` and resolves the exports it has (missing ones
// stay null). False, with nothing loaded, when the module does not load.
bool LoadPlugin(const wchar_t* path, Plugin& plugin);

// Unloads it; every text it handed out is gone with it.
void UnloadPlugin(Plugin& plugin);

// The full path of `fileName` in the folder of the running program.
std::wstring PathBesideProgram(const wchar_t* fileName);

}  // namespace vxqhost
