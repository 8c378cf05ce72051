// A plug-in's own cost, without a host: VXQ_Process and
// VXQ_FreeProcess_OutData through its exports in a plain loop, the answer
// handed back after each call (host_cost.py sets it beside the host's time
// per macro).
//
//   plugin_loop PLUGIN.vxq PARAMS [CALLS]
//
// Prints the median of 7 rounds of CALLS calls (200000 unless given), in
// nanoseconds a call.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vxq_abi.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: plugin_loop PLUGIN.vxq PARAMS [CALLS]\n");
    return 2;
  }
  const long calls = argc > 3 ? std::wcstol(argv[3], nullptr, 10) : 200000;
  const HMODULE module = LoadLibraryW(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "the plug-in does not load (error %lu)\n", GetLastError());
    return 1;
  }
  const auto process = reinterpret_cast<VXQ_ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "VXQ_Process")));
  const auto release = reinterpret_cast<VXQ_FreeProcessOutDataFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "VXQ_FreeProcess_OutData")));
  if (process == nullptr || release == nullptr) return 1;
  const auto* params = reinterpret_cast<const VXQ_WideChar*>(argv[2]);
  constexpr int kRounds = 7;
  double seconds[kRounds];
  long failures = 0;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (double& round : seconds) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (long i = 0; i < calls; ++i) {
      VXQ_ProcessData data{sizeof(VXQ_ProcessData), nullptr};
      if (process(params, nullptr, &data) != VXQ_OK) ++failures;
      release(&data);
    }
    QueryPerformanceCounter(&end);
    round = static_cast<double>(end.QuadPart - start.QuadPart) /
            static_cast<double>(frequency.QuadPart);
  }
  std::sort(seconds, seconds + kRounds);
  std::printf("%.1f\n", seconds[kRounds / 2] / calls * 1e9);
  return failures != 0 ? 1 : 0;
}
