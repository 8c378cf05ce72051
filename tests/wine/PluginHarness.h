// What the Wine and stress tests share: the real vxqaevum.vxq loaded as a
// host loads it, under a chosen thread locale, with a fixed clock; one call
// of VXQ_Process reduced to a value that can be compared anywhere, worker
// threads included; and the checks every answer is held to.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

#include "host/win32/Heap_win32.h"
#include "host/win32/PluginModule_win32.h"

namespace vxqtest {

// The module beside the test program.
std::wstring PluginPath();

// Clock readings for the fixed clock. A day alone is its midnight, as in
// the native tests; the sample moments name their hour.
constexpr SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0) {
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

// The sample day, 2 August 2007 at noon.
inline constexpr SYSTEMTIME kSampleDay = At(2007, 8, 2, 12);

// A pointer no plug-in hands out, written into an output field before a
// call, to see whether the plug-in wrote it.
inline VXQ_WideChar* const kUntouched = reinterpret_cast<VXQ_WideChar*>(0x5EED);

// A loaded plug-in and the heap it created while loading.
struct TestedPlugin {
  vxq::host::PluginModule plugin;
  HANDLE heap = nullptr;
};

// Sets the thread locale, loads the module, finds its heap and installs the
// fixed clock. Fails the current test (and returns a plug-in with a null
// module) when any step fails.
TestedPlugin LoadTestedPlugin(LCID threadLocale = MAKELCID(0x0419, SORT_DEFAULT));
void UnloadTestedPlugin(TestedPlugin& loaded);

// What one call of VXQ_Process came to, the answer block as it was before
// it was handed back. Uses no test assertions.
struct Outcome {
  int32_t result = VXQ_FAILED;
  bool untouched = true;       // OutData still held kUntouched
  bool block = false;          // VXQ_OK, and OutData neither null nor kUntouched
  std::wstring text;           // the answer in that block
  bool inPluginHeap = false;   // the block is a live block of the plug-in heap
  SIZE_T blockBytes = 0;       // its size as that heap sees it
  bool extraZero = false;      // the unit after the NUL is zero too
  int32_t freed = VXQ_FAILED;  // what VXQ_FreeProcess_OutData answered
  bool givenBack = false;      // and that it set OutData to null

  // VXQ_OK with exactly `expected`, or (expected null) VXQ_FAILED with
  // OutData left alone.
  bool Is(const wchar_t* expected) const {
    if (expected == nullptr) return result == VXQ_FAILED && untouched;
    return result == VXQ_OK && !untouched && text == expected;
  }
};

// Asks for one answer with OutData set to kUntouched and hands the record
// back, as a careful host does. The clock is whatever it was set to.
Outcome Call(const TestedPlugin& loaded, const wchar_t* params);

// Asks for one macro's answer with the clock at `now`. On VXQ_OK checks the
// block (a live block of the plug-in heap of (n + 1) units, n counting the
// NUL, the last one zero too) and that it was handed back; on VXQ_FAILED
// checks that OutData was left as it was. Nothing when the plug-in answered
// VXQ_FAILED.
std::optional<std::wstring> Ask(const TestedPlugin& loaded, const wchar_t* params,
                                const SYSTEMTIME& now);

// A request, the moment it is asked at and its answer.
struct Case {
  const wchar_t* params;
  const wchar_t* expected;  // null: the plug-in answers VXQ_FAILED
  SYSTEMTIME now = kSampleDay;
};

void PrintTo(const Case& c, std::ostream* os);

// Asks each case and compares the answer (Ask's checks included).
void ExpectAnswers(const TestedPlugin& loaded, const Case& c);
void ExpectAnswers(const TestedPlugin& loaded, std::initializer_list<Case> cases);

// The number of bytes of a block of the plug-in heap, as the heap sees it.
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
