// The module under a host's long-term load: loaded and unloaded hundreds
// of times, asked a million times in a row, asked from eight threads at
// once. Memory must stay where it was (the process's heaps and private
// bytes across unloads, the plug-in heap's busy bytes across calls) and
// every answer must be right. The figures measured are printed.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "PluginHarness.h"
#include "StressSupport.h"
#include "host/win32/FixedClock_win32.h"

namespace vxqtest {
namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// What the process holds: its heaps, what is allocated in them, and its
// private bytes, the latter twice: as the system's counter reports it, and
// as a walk of the address space adds up the committed private regions.
struct ProcessUse {
  DWORD heaps = 0;
  SIZE_T counted = 0;
  SIZE_T walked = 0;
  SIZE_T busyBlocks = 0;  // in all the process's heaps, the C library's included
  SIZE_T busyBytes = 0;
};

// PrivateUsage, the process's commit charge. Wine 8 leaves it at zero and
// reports the commit charge in PagefileUsage, which Windows documents as
// the same figure.
SIZE_T PrivateBytesCounter() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    return 0;
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

SIZE_T CommittedPrivateRegions() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const BYTE* address = nullptr;
       VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize <= address) break;
  }
  return total;
}

ProcessUse MeasureProcess() {
  ProcessUse use;
  use.heaps = GetProcessHeaps(0, nullptr);
  use.counted = PrivateBytesCounter();
  use.walked = CommittedPrivateRegions();
  std::vector<HANDLE> heaps(use.heaps);
  heaps.resize(GetProcessHeaps(use.heaps, heaps.data()));
  for (HANDLE heap : heaps) {
    const HeapUse busy = BusyBlocks(heap);
    use.busyBlocks += busy.blocks;
    use.busyBytes += busy.bytes;
  }
  return use;
}

long long Kib(SIZE_T bytes) { return static_cast<long long>(bytes / 1024); }

// A parameter text long enough to take the heap path.
const std::wstring kLongParams = L"19.08.1983#days#" + std::wstring(400, L'x');

// One cycle of a host's life with the module: load, use every export
// (handing some texts back and keeping others, as hosts do), unload.
// Returns false when the module did not answer as it should.
bool LoadUseUnload() {
  TestedPlugin loaded = LoadTestedPlugin();
  if (loaded.plugin.module == nullptr) return false;
  vxq::host::SetFixedTime(kSampleDay);
  const vxq::host::PluginModule& plugin = loaded.plugin;
  bool right = Call(loaded, kSampleParams).Is(kSampleAnswer) &&
               Call(loaded, kLongParams.c_str()).Is(kSampleAnswer) &&
               Call(loaded, L"19.08.1983#nope").Is(nullptr);
  for (int kept = 0; kept < 10; ++kept) {  // answers never handed back
    VXQ_ProcessData data{8, nullptr};
    right = plugin.Process(reinterpret_cast<const VXQ_WideChar*>(kSampleParams), nullptr, &data) ==
                VXQ_OK &&
            right;
  }
  VXQ_VendorInfo info{24, nullptr, nullptr, nullptr, nullptr, 0};
  right = plugin.GetVendorInfo(&info) == VXQ_OK && right;
  plugin.FreeVendorInfo(&info);
  right = plugin.GetVendorInfo(&info) == VXQ_OK && right;  // kept
  VXQ_MenuInfo menu{12, nullptr, nullptr};
  right = plugin.GetMenuInfo(&menu) == VXQ_OK && menu.Text != nullptr && right;
  UnloadTestedPlugin(loaded);
  return right;
}

TEST(LoadCycles, ThreeHundredUnloadsGiveEverythingBack) {
  const ProcessUse untouched = MeasureProcess();
  // The first cycle lets the system settle what it keeps after any first
  // load (the loader's and the locale's caches).
  ASSERT_TRUE(LoadUseUnload());
  const ProcessUse settled = MeasureProcess();
  int wrong = 0;
  for (int cycle = 0; cycle < 300; ++cycle) wrong += LoadUseUnload() ? 0 : 1;
  const ProcessUse after = MeasureProcess();

  const auto growth = [&](SIZE_T ProcessUse::*figure) {
    return static_cast<long long>(after.*figure) - static_cast<long long>(settled.*figure);
  };
  std::printf(
      "300 unload/load cycles: heaps %lu before any load, %lu after the first cycle, %lu after\n"
      "  private bytes (counter): %lld KiB, %lld KiB, %lld KiB: grew %lld bytes over the cycles\n"
      "  private bytes (walk):    %lld KiB, %lld KiB, %lld KiB: grew %lld bytes over the cycles\n",
      untouched.heaps, settled.heaps, after.heaps, Kib(untouched.counted), Kib(settled.counted),
      Kib(after.counted), growth(&ProcessUse::counted), Kib(untouched.walked), Kib(settled.walked),
      Kib(after.walked), growth(&ProcessUse::walked));
  std::printf("  busy in the process's heaps: %lu blocks / %lu bytes, %lu / %lu, %lu / %lu\n",
              untouched.busyBlocks, untouched.busyBytes, settled.busyBlocks, settled.busyBytes,
              after.busyBlocks, after.busyBytes);
  EXPECT_EQ(wrong, 0) << "cycles in which the module answered wrong";
  EXPECT_EQ(settled.heaps, untouched.heaps) << "the first unload left a heap behind";
  EXPECT_EQ(after.heaps, untouched.heaps) << "unloads left heaps behind";
  EXPECT_NE(after.counted, 0u) << "the system reported no private bytes";
  EXPECT_LT(growth(&ProcessUse::counted), 2 * 1024 * 1024) << "the process grew across the cycles";
  EXPECT_LT(growth(&ProcessUse::walked), 2 * 1024 * 1024) << "the process grew across the cycles";
  // Not a block more: a load that leaves anything behind in a heap of the
  // process (a C run-time's buffer allocated at start-up, say) shows here
  // long before it shows in pages.
  EXPECT_EQ(after.busyBlocks, settled.busyBlocks) << "unloads left blocks behind";
  EXPECT_EQ(after.busyBytes, settled.busyBytes) << "unloads left blocks behind";
}

TEST(LongRun, AMillionAnswersHandedBackKeepTheHeapSmall) {
  TestedPlugin loaded = LoadTestedPlugin();
  ASSERT_NE(loaded.plugin.module, nullptr);
  vxq::host::SetFixedTime(kSampleDay);
  const vxq::host::PluginModule& plugin = loaded.plugin;
  const HeapUse start = BusyBlocks(loaded.heap);

  constexpr long kCycles = 1000000;
  constexpr long kSampleEvery = 10000;
  HeapUse peak;
  long wrong = 0;
  const LARGE_INTEGER began = Now();
  for (long i = 0; i < kCycles; ++i) {
    // Every sixteenth request is long enough to take the heap path too.
    const wchar_t* params = i % 16 == 0 ? kLongParams.c_str() : kSampleParams;
    VXQ_ProcessData data{8, nullptr};
    if (plugin.Process(reinterpret_cast<const VXQ_WideChar*>(params), nullptr, &data) != VXQ_OK ||
        data.OutData == nullptr ||
        std::wcscmp(reinterpret_cast<const wchar_t*>(data.OutData), kSampleAnswer) != 0)
      ++wrong;
    if (i % kSampleEvery == 0) {  // measured while an answer is held
      const HeapUse now = BusyBlocks(loaded.heap);
      peak.blocks = std::max(peak.blocks, now.blocks);
      peak.bytes = std::max(peak.bytes, now.bytes);
      peak.committed = std::max(peak.committed, now.committed);
    }
    plugin.FreeProcessOutData(&data);
  }
  const double seconds = Seconds(began, Now());
  const HeapUse end = BusyBlocks(loaded.heap);
  std::printf(
      "%ld answers handed back: plug-in heap busy %lu blocks / %lu bytes at the start, "
      "at most %lu / %lu while running, %lu / %lu at the end; committed %lu KiB at most; "
      "%.1f s (%.0f calls/s, sampling included)\n",
      kCycles, start.blocks, start.bytes, peak.blocks, peak.bytes, end.blocks, end.bytes,
      peak.committed / 1024, seconds, kCycles / seconds);
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(peak.bytes, 64u * 1024);
  EXPECT_EQ(end.blocks, start.blocks);
  UnloadTestedPlugin(loaded);
}

struct Request {
  const wchar_t* params;
  const wchar_t* answer;  // null: refused
};

// On 2 August 2007 at noon.
const Request kRequests[] = {
    {L"19.08.1983#days", L"8749" MANY},
    {L"19.08.1983#daysleft", L"16" MANY},
    {L"12.08.2007#left", L"9"},
    {L"12.08.2007#leftex", L"9" MANY},
    {L"29.02.1984#daysleft", L"210" MANY},
    {L"01.01.0001#days", L"732889" MANY},
    {L" 19 . 08 . 1983 # DAYS # trailing", L"8749" MANY},
    {L"19.08.1983#nope", nullptr},
    {L"31.02.2000#days", nullptr},
    {L"", nullptr},
    {nullptr, nullptr},
};

TEST(Threads, EightThreadsAtOnceAllAnswerRight) {
  TestedPlugin loaded = LoadTestedPlugin();
  ASSERT_NE(loaded.plugin.module, nullptr);
  vxq::host::SetFixedTime(kSampleDay);
  const SIZE_T baseline = BusyBlocks(loaded.heap).blocks;

  constexpr int kThreads = 8;
  constexpr long kCalls = 100000;
  constexpr std::size_t kKinds = sizeof kRequests / sizeof kRequests[0] + 1;  // + the long text
  struct Tally {
    long wrong = 0;
    std::string first;
  };
  std::vector<Tally> tallies(kThreads);
  std::vector<std::thread> threads;
  const LARGE_INTEGER began = Now();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Tally& tally = tallies[static_cast<std::size_t>(t)];
      for (long i = 0; i < kCalls; ++i) {
        // Each thread walks the requests from its own starting point, so
        // that different requests run side by side.
        const std::size_t kind =
            (static_cast<std::size_t>(i) + static_cast<std::size_t>(t)) % kKinds;
        const Request request =
            kind < kKinds - 1 ? kRequests[kind] : Request{kLongParams.c_str(), L"8749" MANY};
        if (!Call(loaded, request.params).Is(request.answer) && tally.wrong++ == 0)
          tally.first = Printable(request.params ? request.params : L"(null)");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = Seconds(began, Now());
  std::printf("%d threads x %ld calls: %.1f s (%.0f calls/s in all)\n", kThreads, kCalls, seconds,
              kThreads * kCalls / seconds);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(tallies[static_cast<std::size_t>(t)].wrong, 0)
        << "thread " << t << ", first wrong: " << tallies[static_cast<std::size_t>(t)].first;
  EXPECT_EQ(BusyBlocks(loaded.heap).blocks, baseline);
  UnloadTestedPlugin(loaded);
}

}  // namespace
}  // namespace vxqtest
