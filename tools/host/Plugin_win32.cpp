#include "Plugin.h"

namespace vxqhost {
namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  // The usual cast of a host resolving exports by name.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool LoadPlugin(const wchar_t* path, Plugin& plugin) {
  plugin = Plugin{};
  plugin.module = LoadLibraryW(path);
  if (plugin.module == nullptr) return false;
  plugin.Process = Resolve<VXQ_ProcessFn>(plugin.module, "VXQ_Process");
  plugin.FreeProcessOutData =
      Resolve<VXQ_FreeProcessOutDataFn>(plugin.module, "VXQ_FreeProcess_OutData");
  plugin.GetVendorInfo = Resolve<VXQ_GetVendorInfoFn>(plugin.module, "VXQ_GetVendorInfo");
  plugin.FreeVendorInfo = Resolve<VXQ_FreeVendorInfoFn>(plugin.module, "VXQ_FreeVendorInfo");
  plugin.GetMenuInfo = Resolve<VXQ_GetMenuInfoFn>(plugin.module, "VXQ_GetMenuInfo");
  return true;
}

void UnloadPlugin(Plugin& plugin) {
  if (plugin.module != nullptr) FreeLibrary(plugin.module);
  plugin = Plugin{};
}

std::wstring PathBesideProgram(const wchar_t* fileName) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + fileName;
}

}  // namespace vxqhost
