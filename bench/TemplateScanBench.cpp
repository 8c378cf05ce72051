// What finding the macros of a template costs, by the template's length,
// on the inputs that make a scanner slow: one line of nothing but unclosed
// macros ("%extrn(aevum, (" over and over, each waiting for a ")" that never
// comes), and the same number of bytes of ordinary complete macros. The
// figures are time per template and bytes per second; a linear scanner
// keeps bytes per second flat as the length grows tenfold.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/Template.h"

namespace {

std::u16string Repeated(std::u16string_view piece, std::size_t bytes) {
  std::u16string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;  // ASCII: one unit per byte of UTF-8
  return text;
}

void Scan(benchmark::State& state, std::u16string_view piece) {
  const std::u16string text = Repeated(piece, static_cast<std::size_t>(state.range(0)));
  std::size_t sites = 0;
  for (auto _ : state) {
    const std::vector<vxq::host::MacroSite> found = vxq::host::FindMacros(text);
    sites = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["macros"] = static_cast<double>(sites);
}

void UnclosedMacros(benchmark::State& state) { Scan(state, u"%extrn(aevum, ("); }
void CompleteMacros(benchmark::State& state) { Scan(state, u"%extrn(aevum, 19.08.1983#days) "); }

constexpr int64_t kMegabyte = 1 << 20;
BENCHMARK(UnclosedMacros)->Arg(kMegabyte)->Arg(10 * kMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteMacros)->Arg(kMegabyte)->Arg(10 * kMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
