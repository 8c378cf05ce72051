/*
 * Owns a loaded plug-in module together with the function pointers resolved from it, and wraps its
 * calls so that what the plug-in allocates goes back to it. LoadPlugin fills a Plugin, and Unload
 * empties it again. VendorTexts and ProcessAnswer make their call on construction and return the
 * memory on destruction, so the module must stay loaded for as long as they live.
 */
#include "Plugin_win32.h"

#include <utility>

namespace vxq::host {
namespace {

// Gives null for a name the module does not export. The cast hides a wrong Fn from the compiler,
// so the type must match the export exactly.
template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  // The usual cast of a host resolving exports by name.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Plugin& Plugin::operator=(Plugin&& other) noexcept {
  if (this != &other) {
    // Releases the module held so far before its handle is overwritten. Without the
    // self-assignment test above, this would unload the very module being moved.
    Unload();
    module = std::exchange(other.module, nullptr);
    Process = std::exchange(other.Process, nullptr);
    FreeProcessOutData = std::exchange(other.FreeProcessOutData, nullptr);
    GetVendorInfo = std::exchange(other.GetVendorInfo, nullptr);
    FreeVendorInfo = std::exchange(other.FreeVendorInfo, nullptr);
    GetMenuInfo = std::exchange(other.GetMenuInfo, nullptr);
  }
  return *this;
}

void Plugin::Unload() noexcept {
  if (module != nullptr) FreeLibrary(module);
  // The pointers are cleared along with the handle because they may lead into unmapped code once
  // the library is released. Clearing also makes a second Unload harmless.
  module = nullptr;
  Process = nullptr;
  FreeProcessOutData = nullptr;
  GetVendorInfo = nullptr;
  FreeVendorInfo = nullptr;
  GetMenuInfo = nullptr;
}

const char* Plugin::FirstMissingExport() const {
  if (FreeProcessOutData == nullptr) return "VXQ_FreeProcess_OutData";
  if (Process == nullptr) return "VXQ_Process";
  if (GetMenuInfo == nullptr) return "VXQ_GetMenuInfo";
  if (FreeVendorInfo == nullptr) return "VXQ_FreeVendorInfo";
  if (GetVendorInfo == nullptr) return "VXQ_GetVendorInfo";
  return nullptr;
}

bool Plugin::HasAllExports() const { return FirstMissingExport() == nullptr; }

bool LoadPlugin(const wchar_t* path, Plugin& plugin) {
  // The old module goes first, so a failed load leaves the plug-in empty rather than holding the
  // previous one.
  plugin.Unload();
  const HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return false;
  plugin.module = module;
  plugin.Process = Resolve<VXQ_ProcessFn>(module, "VXQ_Process");
  plugin.FreeProcessOutData = Resolve<VXQ_FreeProcessOutDataFn>(module, "VXQ_FreeProcess_OutData");
  plugin.GetVendorInfo = Resolve<VXQ_GetVendorInfoFn>(module, "VXQ_GetVendorInfo");
  plugin.FreeVendorInfo = Resolve<VXQ_FreeVendorInfoFn>(module, "VXQ_FreeVendorInfo");
  plugin.GetMenuInfo = Resolve<VXQ_GetMenuInfoFn>(module, "VXQ_GetMenuInfo");
  // A missing export does not fail the load: its pointer stays null, and FirstMissingExport names
  // it.
  return true;
}

void UnloadPlugin(Plugin& plugin) { plugin.Unload(); }

VendorTexts::VendorTexts(const Plugin& plugin, uint32_t mask) : plugin_(plugin) {
  info_.Size = sizeof info_;
  info_.Mask = mask;
  // Only a successful call sets ok_, and the destructor frees the record on that condition alone.
  ok_ = plugin.GetVendorInfo != nullptr && plugin.GetVendorInfo(&info_) == VXQ_OK;
}

VendorTexts::~VendorTexts() {
  if (ok_ && plugin_.FreeVendorInfo != nullptr) plugin_.FreeVendorInfo(&info_);
}

ProcessAnswer::ProcessAnswer(const Plugin& plugin, const VXQ_WideChar* params) : plugin_(plugin) {
  data_.Size = sizeof data_;
  // Starts as null so that the destructor can tell whether the plug-in supplied a block. It goes
  // by this pointer and not by the result.
  data_.OutData = nullptr;
  if (plugin.Process != nullptr) result_ = plugin.Process(params, nullptr, &data_);
}

ProcessAnswer::~ProcessAnswer() {
  if (data_.OutData != nullptr && plugin_.FreeProcessOutData != nullptr)
    plugin_.FreeProcessOutData(&data_);
}

}  // namespace vxq::host
