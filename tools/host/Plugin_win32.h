// A plug-in module as a host sees it: loaded with LoadLibrary, its five
// operations resolved by name, unloaded when its owner lets it go; and
// the texts it hands out, given back by their owners.
#pragma once

#include <windows.h>

#include <string>

#include "vxq_abi.h"

namespace vxq::host {

// The module and its operations (a missing one stays null). Move-only: the
// one that holds the module unloads it in its destructor, and with it
// every text the plug-in handed out.
class Plugin {
 public:
  Plugin() = default;
  Plugin(Plugin&& other) noexcept { *this = std::move(other); }
  Plugin& operator=(Plugin&& other) noexcept;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin() { Unload(); }

  // Unloads it now (nothing when nothing is loaded).
  void Unload() noexcept;

  // Whether all five operations are exported; the first one missing.
  bool HasAllExports() const;
  const char* FirstMissingExport() const;

  HMODULE module = nullptr;
  VXQ_ProcessFn Process = nullptr;
  VXQ_FreeProcessOutDataFn FreeProcessOutData = nullptr;
  VXQ_GetVendorInfoFn GetVendorInfo = nullptr;
  VXQ_FreeVendorInfoFn FreeVendorInfo = nullptr;
  VXQ_GetMenuInfoFn GetMenuInfo = nullptr;
};

// Loads the module at `path` and resolves the exports it has. False, with
// nothing loaded and GetLastError() telling why, when it does not load.
bool LoadPlugin(const wchar_t* path, Plugin& plugin);

// Gives it up at once (the same as letting it go out of scope).
void UnloadPlugin(Plugin& plugin);

// The texts of one VXQ_GetVendorInfo call, handed back to the plug-in
// (VXQ_FreeVendorInfo) when the owner goes. `ok` says whether the call
// answered VXQ_OK; the texts are the plug-in's and are not checked here.
class VendorTexts {
 public:
  VendorTexts(const Plugin& plugin, uint32_t mask);
  ~VendorTexts();
  VendorTexts(const VendorTexts&) = delete;
  VendorTexts& operator=(const VendorTexts&) = delete;

  bool ok() const { return ok_; }
  const VXQ_VendorInfo& info() const { return info_; }

 private:
  const Plugin& plugin_;
  VXQ_VendorInfo info_{};
  bool ok_ = false;
};

// The answer of one VXQ_Process call, handed back (VXQ_FreeProcess_OutData)
// when the owner goes.
class ProcessAnswer {
 public:
  ProcessAnswer(const Plugin& plugin, const VXQ_WideChar* params);
  ~ProcessAnswer();
  ProcessAnswer(const ProcessAnswer&) = delete;
  ProcessAnswer& operator=(const ProcessAnswer&) = delete;

  int32_t result() const { return result_; }
  const VXQ_WideChar* text() const { return data_.OutData; }

 private:
  const Plugin& plugin_;
  VXQ_ProcessData data_{};
  int32_t result_ = VXQ_FAILED;
};

}  // namespace vxq::host
