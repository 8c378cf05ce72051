/*
 * Loads the plug-in under a chosen thread locale, works out which heap belongs to it, and turns
 * each request into a checked result. Loading comes first, since the calls need the module's entry
 * points and the heap checks need its heap handle. Ask sets the fixed clock, lets Call make the
 * request and copy what came back, and then holds that copy to the rules for an answer block;
 * ExpectAnswers compares the text on top of that. Call itself reports no test failures, so it
 * leaves the judging to its callers.
 */
#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/win32/FixedClock_win32.h"
#include "host/win32/Paths_win32.h"

namespace vxqtest {
namespace {

// The list starts with room for 256 handles and is cut to the number reported, so unused slots do
// not pass for heaps.
std::vector<HANDLE> ProcessHeaps() {
  std::vector<HANDLE> heaps(256);
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  heaps.resize(count);
  return heaps;
}

}  // namespace

std::wstring PluginPath() {
  const std::u16string path = vxq::host::PathBesideProgram(u"vxqaevum.vxq");
  // char16_t and wchar_t are distinct types but both 16 bits wide on Windows, so copying unit by
  // unit loses nothing.
  return std::wstring(path.begin(), path.end());
}

TestedPlugin LoadTestedPlugin(LCID threadLocale) {
  TestedPlugin loaded;
  // The locale has to be set before the load, because the module takes its date settings from the
  // loading thread at that moment.
  EXPECT_TRUE(SetThreadLocale(threadLocale));
  // Taken before the load, so that any heap missing from this list must have appeared during it.
  const std::vector<HANDLE> before = ProcessHeaps();
  if (!vxq::host::LoadPlugin(PluginPath().c_str(), loaded.plugin)) {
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
    // The record states its own size: six fields of 4 bytes in a 32-bit build make 24.
    VXQ_VendorInfo probe{24, nullptr, nullptr, nullptr, nullptr, VXQ_MASK_ID};
    if (loaded.plugin.GetVendorInfo(&probe) == VXQ_OK && probe.Id != nullptr) {
      // HeapValidate on a single block succeeds only for the heap that owns it, which picks the
      // right one among the candidates. The probe is handed back only afterwards, as the block
      // must still be live here.
      for (HANDLE heap : created)
        if (HeapValidate(heap, 0, probe.Id)) loaded.heap = heap;
      loaded.plugin.FreeVendorInfo(&probe);
    }
  }
  EXPECT_NE(loaded.heap, nullptr) << "the plug-in created no heap of its own";
  EXPECT_TRUE(vxq::host::InstallFixedClock(loaded.plugin.module));
  EXPECT_NE(loaded.plugin.Process, nullptr);
  return loaded;
}

void UnloadTestedPlugin(TestedPlugin& loaded) {
  vxq::host::UnloadPlugin(loaded.plugin);
  // The handle means nothing once the module is gone; Call skips its heap checks when it is null.
  loaded.heap = nullptr;
}

SIZE_T BlockBytes(const TestedPlugin& loaded, const void* block) {
  return HeapSize(loaded.heap, 0, block);
}

Outcome Call(const TestedPlugin& loaded, const wchar_t* params) {
  // The size field counts the whole record: a 4-byte integer and a 4-byte pointer make 8.
  VXQ_ProcessData data{8, kUntouched};
  Outcome outcome;
  outcome.result =
      loaded.plugin.Process(reinterpret_cast<const VXQ_WideChar*>(params), nullptr, &data);
  outcome.untouched = data.OutData == kUntouched;
  outcome.block = outcome.result == VXQ_OK && data.OutData != nullptr && !outcome.untouched;
  if (outcome.block) {
    const auto* units = reinterpret_cast<const wchar_t*>(data.OutData);
    // The text is copied now because the block is released further down.
    outcome.text = units;
    if (loaded.heap != nullptr) {
      outcome.inPluginHeap = HeapValidate(loaded.heap, 0, data.OutData);
      outcome.blockBytes = BlockBytes(loaded, data.OutData);
    }
    // The size is tested first so that the unit after the NUL is read only if it lies inside the
    // block. An answer of "9" needs 3 units, or 6 bytes. With no known heap the size stays 0 and
    // this is false.
    outcome.extraZero = outcome.blockBytes >= (outcome.text.size() + 2) * sizeof(wchar_t) &&
                        units[outcome.text.size() + 1] == L'\0';
    outcome.freed = loaded.plugin.FreeProcessOutData(&data);
    outcome.givenBack = data.OutData == nullptr;
  }
  return outcome;
}

std::optional<std::wstring> Ask(const TestedPlugin& loaded, const wchar_t* params,
                                const SYSTEMTIME& now) {
  vxq::host::SetFixedTime(now);
  const Outcome outcome = Call(loaded, params);
  if (outcome.result == VXQ_FAILED) {
    EXPECT_TRUE(outcome.untouched) << "OutData written on failure";
    return std::nullopt;
  }
  EXPECT_EQ(outcome.result, VXQ_OK);
  if (!outcome.block) {
    ADD_FAILURE() << "no answer block";
    return std::nullopt;
  }
  EXPECT_TRUE(outcome.inPluginHeap) << "not a block of the plug-in heap";
  // Call accepts a larger block, but here the size must be exact: nine units of text plus two
  // zeros make 22 bytes.
  EXPECT_EQ(outcome.blockBytes, (outcome.text.size() + 2) * sizeof(wchar_t));
  EXPECT_TRUE(outcome.extraZero) << "the extra zero unit is missing";
  EXPECT_EQ(outcome.freed, VXQ_OK);
  EXPECT_TRUE(outcome.givenBack) << "the answer block was not given back";
  return outcome.text;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"';
  // Units outside ASCII print as question marks to keep the narrow output readable; null params
  // print as an empty text.
  for (const wchar_t* p = c.params; p && *p; ++p) *os << (*p < 128 ? static_cast<char>(*p) : '?');
  *os << "\" at " << c.now.wYear << '-' << c.now.wMonth << '-' << c.now.wDay << ' ' << c.now.wHour
      << ':' << c.now.wMinute;
}

void ExpectAnswers(const TestedPlugin& loaded, const Case& c) {
  const std::optional<std::wstring> answer = Ask(loaded, c.params, c.now);
  if (c.expected == nullptr) {
    EXPECT_FALSE(answer.has_value()) << testing::PrintToString(c) << " answered";
  } else {
    // Leaves only this function on failure, so the list overload still goes on to the remaining
    // cases.
    ASSERT_TRUE(answer.has_value()) << testing::PrintToString(c) << " refused";
    EXPECT_EQ(*answer, c.expected) << testing::PrintToString(c);
  }
}

void ExpectAnswers(const TestedPlugin& loaded, std::initializer_list<Case> cases) {
  for (const Case& c : cases) ExpectAnswers(loaded, c);
}

ScopedLocaleOverride::ScopedLocaleOverride(LCTYPE type, const char* value) : type_(type) {
  // Leaves an empty text to restore should the read below fail. The old value must be read before
  // the new one is set.
  previous_[0] = '\0';
  GetLocaleInfoA(LOCALE_USER_DEFAULT, type, previous_, sizeof previous_);
  EXPECT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, type, value));
}

ScopedLocaleOverride::~ScopedLocaleOverride() {
  SetLocaleInfoA(LOCALE_USER_DEFAULT, type_, previous_);
}

}  // namespace vxqtest
