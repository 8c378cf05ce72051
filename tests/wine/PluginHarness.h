// What the Wine tests share: the real vxqaevum.vxq loaded as a host loads
// it, under a chosen thread locale, with a fixed clock, and a way to ask it
// one macro and check the block that comes back.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "Heap_win32.h"
#include "Plugin_win32.h"

namespace vxqtest {

// The module beside the test program.
std::wstring PluginPath();

// Clock readings for the fixed clock. A day alone is its midnight, as in
// the native tests; the sample moments name their hour.
SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int millisecond = 0);

// A loaded plug-in and the heap it created while loading.
struct TestedPlugin {
  vxq::host::Plugin plugin;
  HANDLE heap = nullptr;
};

// Sets the thread locale, loads the module, finds its heap and installs the
// fixed clock. Fails the current test (and returns a plug-in with a null
// module) when any step fails.
TestedPlugin LoadPlugin(LCID threadLocale = MAKELCID(0x0419, SORT_DEFAULT));
void Unload(TestedPlugin& loaded);

// Asks for one macro's answer with the clock at `now`. On VXQ_OK checks the
// block (a live block of the plug-in heap of (n + 1) units, the last two
// zero), copies the text and hands the record back; on VXQ_FAILED checks that
// OutData was left as it was. Nothing when the plug-in answered VXQ_FAILED.
std::optional<std::wstring> Ask(const TestedPlugin& loaded, const wchar_t* params,
                                const SYSTEMTIME& now);

// The number of units of a WideText block as the heap sees it.
SIZE_T BlockBytes(const TestedPlugin& loaded, const void* block);

// What is allocated in a heap right now (the host library's heap walk).
using vxq::host::BusyBlocks;
using vxq::host::HeapUse;

// Sets a user override under HKCU\Control Panel\International through the
// system (so that the locale cache sees it too), and restores the previous
// value when it goes out of scope.
class ScopedLocaleOverride {
 public:
  ScopedLocaleOverride(LCTYPE type, const char* value);
  ~ScopedLocaleOverride();
  ScopedLocaleOverride(const ScopedLocaleOverride&) = delete;
  ScopedLocaleOverride& operator=(const ScopedLocaleOverride&) = delete;

 private:
  LCTYPE type_;
  char previous_[256];
};

}  // namespace vxqtest
