// Calls per second of VXQ_Process through the real module's export, as a
// host calls it (the record handed back after each answer), beside a floor:
// a function of the same shape that does only what no implementation of the
// operation can skip — the host text to 8-bit (WideCharToMultiByte,
// CP_ACP), one reading of the clock (GetLocalTime), one block from a
// private heap, the answer to UTF-16 (MultiByteToWideChar) and, when the
// host hands it back, its release (HeapFree). The floor's answer is fixed;
// it reads nothing.
//
// wine_bench [calls per round]   (run_bench.sh builds it and sets Wine up)
//
// It also gives, for comparison, a refused request, the other counting
// command, and the cost of one load and unload of the module.
//
// Rounds of the module and of the floor alternate, and the best round of
// each counts, so that a pause of the machine weighs on neither.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "host/win32/Paths_win32.h"
#include "host/win32/PluginModule_win32.h"
#include "host/win32/Wide_win32.h"

namespace {

HANDLE g_floorHeap = nullptr;

// "8749 дней" in Windows-1251, the answer the module gives for the sample
// on 2 August 2007; the floor gives it whatever the day.
const char kFloorAnswer[] = "8749 \xE4\xED\xE5\xE9";

int32_t VXQ_CALL FloorProcess(const VXQ_WideChar* params, void*, VXQ_ProcessData* data) {
  char text[256];
  if (WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(params), -1, text, sizeof text,
                          nullptr, nullptr) == 0)
    return VXQ_FAILED;
  SYSTEMTIME now;
  GetLocalTime(&now);
  constexpr int kUnits = sizeof kFloorAnswer;  // one byte a character, the NUL counted
  auto* block = static_cast<WCHAR*>(HeapAlloc(g_floorHeap, 0, (kUnits + 1) * sizeof(WCHAR)));
  if (block == nullptr) return VXQ_FAILED;
  const int written = MultiByteToWideChar(CP_ACP, 0, kFloorAnswer, -1, block, kUnits);
  block[written] = L'\0';
  data->OutData = reinterpret_cast<VXQ_WideChar*>(block);
  return VXQ_OK;
}

int32_t VXQ_CALL FloorFree(VXQ_ProcessData* data) {
  HeapFree(g_floorHeap, 0, data->OutData);
  data->OutData = nullptr;
  return VXQ_OK;
}

struct Subject {
  const char* name;
  VXQ_ProcessFn process;
  VXQ_FreeProcessOutDataFn release;
  const wchar_t* params;
};

// Seconds for `calls` calls, each answer handed back.
double Round(const Subject& subject, long calls, long& failures) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  const auto* params = reinterpret_cast<const VXQ_WideChar*>(subject.params);
  QueryPerformanceCounter(&start);
  for (long i = 0; i < calls; ++i) {
    VXQ_ProcessData data{8, nullptr};
    if (subject.process(params, nullptr, &data) != VXQ_OK) {
      ++failures;
      continue;
    }
    subject.release(&data);
  }
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const long calls = argc > 1 ? std::atol(argv[1]) : 300000;
  constexpr int kRounds = 7;

  vxq::host::PluginModule plugin;
  if (!vxq::host::LoadPlugin(vxq::host::W(vxq::host::PathBesideProgram(u"vxqaevum.vxq")), plugin) ||
      plugin.Process == nullptr) {
    std::fprintf(stderr, "vxqaevum.vxq did not load\n");
    return 1;
  }
  g_floorHeap = HeapCreate(0, 0, 0);
  if (g_floorHeap == nullptr) return 1;

  const Subject subjects[] = {
      {"VXQ_Process \"19.08.1983#days\"", plugin.Process, plugin.FreeProcessOutData,
       L"19.08.1983#days"},
      {"floor", &FloorProcess, &FloorFree, L"19.08.1983#days"},
  };
  double best[2] = {1e30, 1e30};
  long failures[2] = {0, 0};
  for (int round = 0; round < kRounds; ++round)
    for (int s = 0; s < 2; ++s) {
      const double seconds = Round(subjects[s], calls, failures[s]);
      if (seconds < best[s]) best[s] = seconds;
    }

  std::printf("ANSI code page %u, %ld calls a round, best of %d rounds\n", GetACP(), calls,
              kRounds);
  for (int s = 0; s < 2; ++s)
    std::printf("%-34s %10.0f calls/s  %7.1f ns/call%s\n", subjects[s].name, calls / best[s],
                best[s] / calls * 1e9, failures[s] ? "  (some calls failed!)" : "");
  std::printf("ratio module/floor: %.2f (goal: at most 1.2)\n", best[0] / best[1]);

  // For comparison only: a refused request and the other counting command.
  const Subject others[] = {
      {"VXQ_Process \"19.08.1983#nope\"", plugin.Process, plugin.FreeProcessOutData,
       L"19.08.1983#nope"},
      {"VXQ_Process \"29.02.1984#daysleft\"", plugin.Process, plugin.FreeProcessOutData,
       L"29.02.1984#daysleft"},
  };
  for (const Subject& other : others) {
    long ignored = 0;
    double fastest = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      const double seconds = Round(other, calls, ignored);
      if (seconds < fastest) fastest = seconds;
    }
    std::printf("%-34s %10.0f calls/s  %7.1f ns/call\n", other.name, calls / fastest,
                fastest / calls * 1e9);
  }

  HeapDestroy(g_floorHeap);
  vxq::host::UnloadPlugin(plugin);

  // The start: what loading the module (its heap and its locale snapshot
  // included) and unloading it again cost a host.
  constexpr int kLoads = 200;
  double fastest = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < kLoads; ++i) {
      vxq::host::PluginModule loaded;
      if (!vxq::host::LoadPlugin(vxq::host::W(vxq::host::PathBesideProgram(u"vxqaevum.vxq")),
                                 loaded))
        return 1;
      vxq::host::UnloadPlugin(loaded);
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    if (seconds < fastest) fastest = seconds;
  }
  std::printf("%-34s %10.1f us a cycle\n", "LoadLibrary + FreeLibrary", fastest / kLoads * 1e6);
  return failures[0] || failures[1] ? 1 : 0;
}
