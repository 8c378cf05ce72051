#include "host/win32/PluginModule_win32.h"

#include <type_traits>
#include <utility>

namespace vxq::host {
namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  // The usual cast of a host resolving exports by name.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
  if (this != &other) {
    Unload();
    module = std::exchange(other.module, nullptr);
    ForEachPluginExport(
        [&](const auto& each) { this->*each.member = std::exchange(other.*each.member, nullptr); });
  }
  return *this;
}

void PluginModule::Unload() noexcept {
  if (module != nullptr) FreeLibrary(module);
  module = nullptr;
  ForEachPluginExport([&](const auto& each) { this->*each.member = nullptr; });
}

std::vector<const char*> PluginModule::MissingExports() const {
  std::vector<const char*> missing;
  ForEachPluginExport([&](const auto& each) {
    if (this->*each.member == nullptr) missing.push_back(each.name);
  });
  return missing;
}

const char* PluginModule::FirstMissingExport() const {
  const char* first = nullptr;
  ForEachPluginExport([&](const auto& each) {
    if (first == nullptr && this->*each.member == nullptr) first = each.name;
  });
  return first;
}

bool PluginModule::HasAllExports() const { return FirstMissingExport() == nullptr; }

bool LoadPlugin(const wchar_t* path, PluginModule& plugin) {
  plugin.Unload();
  const HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return false;
  plugin.module = module;
  ForEachPluginExport([&](const auto& each) {
    using Fn = std::remove_reference_t<decltype(plugin.*each.member)>;
    plugin.*each.member = Resolve<Fn>(module, each.name);
  });
  return true;
}

void UnloadPlugin(PluginModule& plugin) { plugin.Unload(); }

VendorTexts::VendorTexts(const PluginModule& plugin, uint32_t mask) : plugin_(plugin) {
  info_.Size = sizeof info_;
  info_.Mask = mask;
  ok_ = plugin.GetVendorInfo != nullptr && plugin.GetVendorInfo(&info_) == VXQ_OK;
}

VendorTexts::~VendorTexts() {
  if (ok_ && plugin_.FreeVendorInfo != nullptr) plugin_.FreeVendorInfo(&info_);
}

ProcessAnswer::ProcessAnswer(const PluginModule& plugin, const VXQ_WideChar* params)
    : plugin_(plugin) {
  data_.Size = sizeof data_;
  data_.OutData = nullptr;
  if (plugin.Process != nullptr) result_ = plugin.Process(params, nullptr, &data_);
}

ProcessAnswer::~ProcessAnswer() {
  if (data_.OutData != nullptr && plugin_.FreeProcessOutData != nullptr)
    plugin_.FreeProcessOutData(&data_);
}

}  // namespace vxq::host
