// Faults the system can throw at the module in the middle of a call: an
// allocation that fails, a text conversion that fails. The module's imports
// of every function that allocates and of the two conversions are pointed
// at fakes that count their calls and fail the k-th; each export's path is
// then run once for every k it reaches. Whatever fails, the export answers
// as a host may rely on: VXQ_Process answers VXQ_FAILED and leaves OutData
// alone, a filling operation answers VXQ_OK with a null text field in place
// of the one it could not make, nothing faults, and the plug-in heap holds
// no block that nobody owns afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "StressSupport.h"
#include "host/win32/FixedClock_win32.h"
#include "host/win32/ImportPatch_win32.h"

namespace vxqtest {
namespace {

// The calls of one kind (allocations, or conversions), counted from the
// start of a run; the failAt-th fails with `error` as its last error.
struct Countdown {
  long calls = 0;
  long failAt = 0;  // 0: none fails
  DWORD error = 0;

  bool Fails() { return ++calls == failAt; }
};
Countdown g_allocations;
Countdown g_conversions;

template <typename Fn>
Fn Real(void* original) {
  return reinterpret_cast<Fn>(original);
}

// The fakes, each calling the function its slot held before.
void* g_heapAlloc;
void* g_heapReAlloc;
void* g_localAlloc;
void* g_globalAlloc;
void* g_virtualAlloc;
void* g_malloc;
void* g_calloc;
void* g_realloc;
void* g_multiByteToWideChar;
void* g_wideCharToMultiByte;

LPVOID WINAPI FakeHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (g_allocations.Fails()) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  return Real<decltype(&HeapAlloc)>(g_heapAlloc)(heap, flags, bytes);
}
LPVOID WINAPI FakeHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  if (g_allocations.Fails()) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  return Real<decltype(&HeapReAlloc)>(g_heapReAlloc)(heap, flags, block, bytes);
}
HLOCAL WINAPI FakeLocalAlloc(UINT flags, SIZE_T bytes) {
  if (g_allocations.Fails()) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  return Real<decltype(&LocalAlloc)>(g_localAlloc)(flags, bytes);
}
HGLOBAL WINAPI FakeGlobalAlloc(UINT flags, SIZE_T bytes) {
  if (g_allocations.Fails()) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  return Real<decltype(&GlobalAlloc)>(g_globalAlloc)(flags, bytes);
}
LPVOID WINAPI FakeVirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect) {
  if (g_allocations.Fails()) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
  return Real<decltype(&VirtualAlloc)>(g_virtualAlloc)(address, bytes, type, protect);
}
void* __cdecl FakeMalloc(size_t bytes) {
  if (g_allocations.Fails()) return errno = ENOMEM, nullptr;
  return Real<decltype(&std::malloc)>(g_malloc)(bytes);
}
void* __cdecl FakeCalloc(size_t count, size_t bytes) {
  if (g_allocations.Fails()) return errno = ENOMEM, nullptr;
  return Real<decltype(&std::calloc)>(g_calloc)(count, bytes);
}
void* __cdecl FakeRealloc(void* block, size_t bytes) {
  if (g_allocations.Fails()) return errno = ENOMEM, nullptr;
  return Real<decltype(&std::realloc)>(g_realloc)(block, bytes);
}
int WINAPI FakeMultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR out,
                                   int room) {
  if (g_conversions.Fails()) return SetLastError(g_conversions.error), 0;
  return Real<decltype(&MultiByteToWideChar)>(g_multiByteToWideChar)(codePage, flags, text, length,
                                                                     out, room);
}
int WINAPI FakeWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out,
                                   int room, LPCCH fallback, LPBOOL usedFallback) {
  if (g_conversions.Fails()) return SetLastError(g_conversions.error), 0;
  return Real<decltype(&WideCharToMultiByte)>(g_wideCharToMultiByte)(
      codePage, flags, text, length, out, room, fallback, usedFallback);
}

struct Fake {
  const char* dll;
  const char* function;
  const void* replacement;
  void** original;
  bool required;  // the module is known to import it
};

// Everything a module built with this tool chain could allocate through,
// and the two conversions. Those it does not import are passed over.
const Fake kFakes[] = {
    {"kernel32.dll", "HeapAlloc", reinterpret_cast<const void*>(&FakeHeapAlloc), &g_heapAlloc,
     true},
    {"kernel32.dll", "HeapReAlloc", reinterpret_cast<const void*>(&FakeHeapReAlloc), &g_heapReAlloc,
     false},
    {"kernel32.dll", "LocalAlloc", reinterpret_cast<const void*>(&FakeLocalAlloc), &g_localAlloc,
     false},
    {"kernel32.dll", "GlobalAlloc", reinterpret_cast<const void*>(&FakeGlobalAlloc), &g_globalAlloc,
     false},
    {"kernel32.dll", "VirtualAlloc", reinterpret_cast<const void*>(&FakeVirtualAlloc),
     &g_virtualAlloc, false},
    {"msvcrt.dll", "malloc", reinterpret_cast<const void*>(&FakeMalloc), &g_malloc, false},
    {"msvcrt.dll", "calloc", reinterpret_cast<const void*>(&FakeCalloc), &g_calloc, false},
    {"msvcrt.dll", "realloc", reinterpret_cast<const void*>(&FakeRealloc), &g_realloc, false},
    {"kernel32.dll", "MultiByteToWideChar", reinterpret_cast<const void*>(&FakeMultiByteToWideChar),
     &g_multiByteToWideChar, true},
    {"kernel32.dll", "WideCharToMultiByte", reinterpret_cast<const void*>(&FakeWideCharToMultiByte),
     &g_wideCharToMultiByte, true},
};

enum class Export { Process, GetVendorInfo, GetMenuInfo };

struct Path {
  const char* name;
  Export which;
  std::wstring params;    // for VXQ_Process
  const wchar_t* answer;  // for VXQ_Process: null when it refuses the request
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

// A parameter text longer than the room a call has for short texts, so
// that it takes the heap path.
std::wstring Long(const std::wstring& head, wchar_t fill, const std::wstring& tail) {
  return head + std::wstring(300, fill) + tail;
}

const Path kPaths[] = {
    {"ProcessShort", Export::Process, kSampleParams, kSampleAnswer},
    {"ProcessLong", Export::Process, Long(L"19.08.1983#days#", L'x', L""), kSampleAnswer},
    {"ProcessShortRefused", Export::Process, L"19.08.1983#nope", nullptr},
    {"ProcessLongRefused", Export::Process, Long(L"", L'1', L"#days"), nullptr},
    {"GetVendorInfoAll", Export::GetVendorInfo, L"", nullptr},
    {"GetMenuInfo", Export::GetMenuInfo, L"", nullptr},
};

// The texts of a filling operation's record, null where it left none.
struct Texts {
  int32_t result = VXQ_FAILED;
  std::vector<const VXQ_WideChar*> fields;
};

class FaultInjection : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    plugin_ = LoadTestedPlugin();
    ASSERT_NE(plugin_.plugin.module, nullptr);
    vxq::host::SetFixedTime(kSampleDay);
    for (const Fake& fake : kFakes) {
      const bool patched = vxq::host::PatchImport(plugin_.plugin.module, fake.dll, fake.function,
                                                  fake.replacement, fake.original);
      if (fake.required) {
        ASSERT_TRUE(patched) << fake.function << " is not imported";
      }
    }
    g_allocations = Countdown{};
    g_conversions = Countdown{};
  }
  void TearDown() override {
    g_allocations = Countdown{};
    g_conversions = Countdown{};
    UnloadTestedPlugin(plugin_);
  }

  // Runs the path once, the `failAt`-th call of `kind` failing (0: none),
  // and checks what came of it. Returns how many calls of `kind` the path
  // made. `exact` says that a failure injected must end the answer of
  // VXQ_Process; otherwise it may also come out right.
  long RunOnce(Countdown& kind, long failAt, bool exact) {
    const Path& path = GetParam();
    const HeapUse before = BusyBlocks(plugin_.heap);
    kind.calls = 0;
    kind.failAt = failAt;
    Outcome outcome;
    Texts texts;
    switch (path.which) {
      case Export::Process: outcome = Call(plugin_, path.params.c_str()); break;
      case Export::GetVendorInfo: texts = VendorInfo(); break;
      case Export::GetMenuInfo: texts = MenuInfo(); break;
    }
    const long calls = kind.calls;
    kind.failAt = 0;
    const bool injected = failAt != 0 && calls >= failAt;
    SCOPED_TRACE(testing::Message()
                 << path.name << ", call " << failAt << " of " << calls << " failing");

    if (path.which == Export::Process) {
      if (!injected || path.answer == nullptr) {
        EXPECT_TRUE(outcome.Is(path.answer)) << "result " << outcome.result;
      } else if (exact) {
        EXPECT_TRUE(outcome.Is(nullptr)) << "result " << outcome.result << ", OutData "
                                         << (outcome.untouched ? "untouched" : "written");
      } else {
        EXPECT_TRUE(outcome.Is(nullptr) || outcome.Is(path.answer))
            << "result " << outcome.result << ", OutData "
            << (outcome.untouched ? "untouched" : "written");
      }
      EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, before.blocks) << "a block was left behind";
      return calls;
    }

    // A filling operation makes every text it can and leaves null in place
    // of the one that failed; each text it made is whole.
    EXPECT_EQ(texts.result, VXQ_OK);
    if (reference_.empty()) reference_ = Copies(texts);
    if (texts.fields.size() != reference_.size()) {
      ADD_FAILURE() << "the record changed its shape";
      return calls;
    }
    SIZE_T made = 0;
    for (std::size_t i = 0; i < texts.fields.size(); ++i) {
      const VXQ_WideChar* field = texts.fields[i];
      EXPECT_NE(field, kUntouched) << "field " << i << " was not written";
      if (field == nullptr || field == kUntouched) continue;
      ++made;
      EXPECT_TRUE(HeapValidate(plugin_.heap, 0, field));
      EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(field)), reference_[i]);
    }
    EXPECT_EQ(made, texts.fields.size() - (injected ? 1 : 0));
    if (path.which == Export::GetVendorInfo) {
      VXQ_VendorInfo info{24, nullptr, nullptr, nullptr, nullptr, 0};
      info.Id = const_cast<VXQ_WideChar*>(texts.fields[0]);
      info.Name = const_cast<VXQ_WideChar*>(texts.fields[1]);
      info.Author = const_cast<VXQ_WideChar*>(texts.fields[2]);
      info.Description = const_cast<VXQ_WideChar*>(texts.fields[3]);
      EXPECT_EQ(plugin_.plugin.FreeVendorInfo(&info), VXQ_OK);
      made = 0;  // all given back
    }
    // The menu's texts are never given back: they stay until the unload.
    EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, before.blocks + made) << "a block was left behind";
    return calls;
  }

  Texts VendorInfo() {
    VXQ_VendorInfo info{24, kUntouched, kUntouched, kUntouched, kUntouched, 0};
    Texts texts;
    texts.result = plugin_.plugin.GetVendorInfo(&info);
    texts.fields = {info.Id, info.Name, info.Author, info.Description};
    return texts;
  }

  Texts MenuInfo() {
    VXQ_MenuInfo menu{12, kUntouched, kUntouched};
    Texts texts;
    texts.result = plugin_.plugin.GetMenuInfo(&menu);
    texts.fields = {menu.Caption, menu.Text};
    return texts;
  }

  static std::vector<std::wstring> Copies(const Texts& texts) {
    std::vector<std::wstring> copies;
    for (const VXQ_WideChar* field : texts.fields)
      copies.emplace_back(
          field != nullptr && field != kUntouched ? reinterpret_cast<const wchar_t*>(field) : L"");
    return copies;
  }

  // Runs the path with no fault to count its calls of `kind`, then once for
  // every one of them failing, then once more with none failing: the module
  // is as good as new after every fault.
  long FailEachInTurn(Countdown& kind, bool exact) {
    const long calls = RunOnce(kind, 0, exact);
    for (long k = 1; k <= calls && !HasFatalFailure(); ++k) {
      EXPECT_GE(RunOnce(kind, k, exact), k) << "the path does not reach the same calls every time";
    }
    RunOnce(kind, calls + 1, exact);
    return calls;
  }

  TestedPlugin plugin_;
  std::vector<std::wstring> reference_;  // the texts of a run without faults
};

TEST_P(FaultInjection, EveryAllocationOnThePathMayFail) {
  const long calls = FailEachInTurn(g_allocations, true);
  std::printf("%s: %ld allocation(s)\n", GetParam().name, calls);
  if (GetParam().answer != nullptr || GetParam().which != Export::Process) {
    EXPECT_GE(calls, 1) << "a text was made without a block";
  }
}

TEST_P(FaultInjection, EveryConversionOnThePathMayFail) {
  // A conversion that fails for good: the text cannot be read or made.
  g_conversions.error = ERROR_NO_UNICODE_TRANSLATION;
  const long calls = FailEachInTurn(g_conversions, true);
  std::printf("%s: %ld conversion(s)\n", GetParam().name, calls);
  EXPECT_GE(calls, 1);
}

TEST_P(FaultInjection, AConversionThatWronglyClaimsNoRoom) {
  // The module may take "no room" as a reason to retry with more; it must
  // neither fault nor lose a block doing so.
  g_conversions.error = ERROR_INSUFFICIENT_BUFFER;
  FailEachInTurn(g_conversions, false);
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultInjection, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<Path>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vxqtest
