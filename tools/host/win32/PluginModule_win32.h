// A plug-in module as a host sees it: loaded with LoadLibrary, its five
// operations resolved by name, unloaded when its owner lets it go; and
// the texts it hands out, given back by their owners.
#pragma once

#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "vxq_abi.h"

namespace vxq::host {

// The module and its operations (a missing one stays null). Move-only: the
// one that holds the module unloads it in its destructor, and with it
// every text the plug-in handed out.
class PluginModule {
 public:
  PluginModule() = default;
  PluginModule(PluginModule&& other) noexcept { *this = std::move(other); }
  PluginModule& operator=(PluginModule&& other) noexcept;
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;
  ~PluginModule() { Unload(); }

  // Whether all five operations are exported; the first one missing (in
  // the order of kPluginExports), and all of them.
  bool HasAllExports() const;
  const char* FirstMissingExport() const;
  std::vector<const char*> MissingExports() const;

  HMODULE module = nullptr;
  VXQ_ProcessFn Process = nullptr;
  VXQ_FreeProcessOutDataFn FreeProcessOutData = nullptr;
  VXQ_GetVendorInfoFn GetVendorInfo = nullptr;
  VXQ_FreeVendorInfoFn FreeVendorInfo = nullptr;
  VXQ_GetMenuInfoFn GetMenuInfo = nullptr;

 private:
  friend bool LoadPlugin(const wchar_t* path, PluginModule& plugin);
  friend void UnloadPlugin(PluginModule& plugin);
  // Unloads it now (nothing when nothing is loaded).
  void Unload() noexcept;
};

// The names of the five operations in a plug-in's export table. The table
// below, and every message and check step that names a call, take them
// from here.
inline constexpr char kProcessExport[] = "VXQ_Process";
inline constexpr char kFreeProcessOutDataExport[] = "VXQ_FreeProcess_OutData";
inline constexpr char kGetVendorInfoExport[] = "VXQ_GetVendorInfo";
inline constexpr char kFreeVendorInfoExport[] = "VXQ_FreeVendorInfo";
inline constexpr char kGetMenuInfoExport[] = "VXQ_GetMenuInfo";

// One operation a plug-in exports: its name in the export table and the
// member of PluginModule that holds it.
template <typename Fn>
struct PluginExport {
  const char* name;
  Fn PluginModule::*member;
};

// The five, in the order in which a missing one is named.
inline constexpr std::tuple kPluginExports{
    PluginExport<VXQ_FreeProcessOutDataFn>{kFreeProcessOutDataExport,
                                           &PluginModule::FreeProcessOutData},
    PluginExport<VXQ_ProcessFn>{kProcessExport, &PluginModule::Process},
    PluginExport<VXQ_GetMenuInfoFn>{kGetMenuInfoExport, &PluginModule::GetMenuInfo},
    PluginExport<VXQ_FreeVendorInfoFn>{kFreeVendorInfoExport, &PluginModule::FreeVendorInfo},
    PluginExport<VXQ_GetVendorInfoFn>{kGetVendorInfoExport, &PluginModule::GetVendorInfo},
};

// Calls `visit` with each of kPluginExports, in their order.
template <typename Visit>
void ForEachPluginExport(Visit&& visit) {
  std::apply([&](const auto&... each) { (visit(each), ...); }, kPluginExports);
}

// Loads the module at `path` and resolves the exports it has. False, with
// nothing loaded and GetLastError() telling why, when it does not load.
bool LoadPlugin(const wchar_t* path, PluginModule& plugin);

// Gives it up at once (the same as letting it go out of scope).
void UnloadPlugin(PluginModule& plugin);

// The texts of one VXQ_GetVendorInfo call, handed back to the plug-in
// (VXQ_FreeVendorInfo) when the owner goes. `ok` says whether the call
// answered VXQ_OK; the texts are the plug-in's and are not checked here.
class VendorTexts {
 public:
  VendorTexts(const PluginModule& plugin, uint32_t mask);
  ~VendorTexts();
  VendorTexts(const VendorTexts&) = delete;
  VendorTexts& operator=(const VendorTexts&) = delete;

  bool ok() const { return ok_; }
  const VXQ_VendorInfo& info() const { return info_; }

 private:
  const PluginModule& plugin_;
  VXQ_VendorInfo info_{};
  bool ok_ = false;
};

// The answer of one VXQ_Process call, handed back (VXQ_FreeProcess_OutData)
// when the owner goes.
class ProcessAnswer {
 public:
  ProcessAnswer(const PluginModule& plugin, const VXQ_WideChar* params);
  ~ProcessAnswer();
  ProcessAnswer(const ProcessAnswer&) = delete;
  ProcessAnswer& operator=(const ProcessAnswer&) = delete;

  int32_t result() const { return result_; }
  const VXQ_WideChar* text() const { return data_.OutData; }

 private:
  const PluginModule& plugin_;
  VXQ_ProcessData data_{};
  int32_t result_ = VXQ_FAILED;
};

}  // namespace vxq::host
