#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <vector>

#include "FixedClock.h"

namespace vxqtest {
namespace {

std::vector<HANDLE> ProcessHeaps() {
  std::vector<HANDLE> heaps(256);
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  heaps.resize(count);
  return heaps;
}

// A pointer the host writes into OutData before a call, to see whether the
// plug-in touched it.
VXQ_WideChar* const kUntouched = reinterpret_cast<VXQ_WideChar*>(0x5EED);

}  // namespace

std::wstring PluginPath() { return vxqhost::PathBesideProgram(L"vxqaevum.vxq"); }

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(millisecond);
  return st;
}

LoadedPlugin LoadPlugin(LCID threadLocale) {
  LoadedPlugin loaded;
  EXPECT_TRUE(SetThreadLocale(threadLocale));
  const std::vector<HANDLE> before = ProcessHeaps();
  if (!vxqhost::LoadPlugin(PluginPath().c_str(), loaded.plugin)) {
    ADD_FAILURE() << "LoadLibrary failed: " << GetLastError();
    return loaded;
  }
  std::vector<HANDLE> created;
  for (HANDLE heap : ProcessHeaps()) {
    bool known = false;
    for (HANDLE old : before) known = known || old == heap;
    if (!known) created.push_back(heap);
  }
  // The first load of a system DLL the module imports (user32 in a program
  // that had not loaded it) may create heaps too: the plug-in's is the one
  // that holds the texts it hands out.
  if (created.size() == 1) {
    loaded.heap = created.front();
  } else if (loaded.plugin.GetVendorInfo != nullptr) {
    VXQ_VendorInfo probe{24, nullptr, nullptr, nullptr, nullptr, VXQ_MASK_ID};
    if (loaded.plugin.GetVendorInfo(&probe) == VXQ_OK && probe.Id != nullptr) {
      for (HANDLE heap : created)
        if (HeapValidate(heap, 0, probe.Id)) loaded.heap = heap;
      loaded.plugin.FreeVendorInfo(&probe);
    }
  }
  EXPECT_NE(loaded.heap, nullptr) << "the plug-in created no heap of its own";
  EXPECT_TRUE(vxqhost::InstallFixedClock(loaded.plugin.module));
  EXPECT_NE(loaded.plugin.Process, nullptr);
  return loaded;
}

void Unload(LoadedPlugin& loaded) {
  vxqhost::UnloadPlugin(loaded.plugin);
  loaded.heap = nullptr;
}

SIZE_T BlockBytes(const LoadedPlugin& loaded, const void* block) {
  return HeapSize(loaded.heap, 0, block);
}

std::optional<std::wstring> Ask(const LoadedPlugin& loaded, const wchar_t* params,
                                const SYSTEMTIME& now) {
  vxqhost::SetFixedTime(now);
  VXQ_ProcessData data{8, kUntouched};
  const int32_t result =
      loaded.plugin.Process(reinterpret_cast<const VXQ_WideChar*>(params), nullptr, &data);
  if (result == VXQ_FAILED) {
    EXPECT_EQ(data.OutData, kUntouched) << "OutData written on failure";
    return std::nullopt;
  }
  EXPECT_EQ(result, VXQ_OK);
  if (result != VXQ_OK || data.OutData == nullptr || data.OutData == kUntouched) {
    ADD_FAILURE() << "no answer block";
    return std::nullopt;
  }
  const auto* units = reinterpret_cast<const wchar_t*>(data.OutData);
  std::wstring text(units);
  EXPECT_TRUE(HeapValidate(loaded.heap, 0, data.OutData)) << "not a block of the plug-in heap";
  EXPECT_EQ(BlockBytes(loaded, data.OutData), (text.size() + 2) * sizeof(wchar_t));
  EXPECT_EQ(units[text.size() + 1], L'\0') << "the extra zero unit is missing";
  EXPECT_EQ(loaded.plugin.FreeProcessOutData(&data), VXQ_OK);
  EXPECT_EQ(data.OutData, nullptr) << "the answer block was not given back";
  return text;
}

HeapUse BusyBlocks(HANDLE heap) {
  HeapUse use;
  if (!HeapLock(heap)) return use;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
      ++use.blocks;
      use.bytes += entry.cbData;
    } else if (entry.wFlags & PROCESS_HEAP_REGION) {
      use.committed += entry.Region.dwCommittedSize;
    }
  }
  HeapUnlock(heap);
  return use;
}

ScopedLocaleOverride::ScopedLocaleOverride(LCTYPE type, const char* value) : type_(type) {
  previous_[0] = '\0';
  GetLocaleInfoA(LOCALE_USER_DEFAULT, type, previous_, sizeof previous_);
  EXPECT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, type, value));
}

ScopedLocaleOverride::~ScopedLocaleOverride() {
  SetLocaleInfoA(LOCALE_USER_DEFAULT, type_, previous_);
}

}  // namespace vxqtest
