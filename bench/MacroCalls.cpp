// Calls EvaluateMacro and the yardstick on one row of the benchmark's texts
// a given number of times each, for counting their instructions under
// callgrind (run_macro_bench.sh --instructions does it):
//
//   macro_calls ROW CALLS
//
// The two must answer the row alike; the program says so and stops
// otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CoreTestSupport.h"
#include "MacroRows.h"
#include "Yardstick.h"
#include "vxqaevum/Macro.h"

int main(int argc, char** argv) {
  using namespace vxq::bench;
  if (argc != 3) {
    std::fprintf(stderr, "usage: macro_calls ROW CALLS\n");
    return 2;
  }
  const Row* row = nullptr;
  for (const Row& candidate : kRows) {
    if (std::string_view(candidate.name) == argv[1]) row = &candidate;
  }
  if (row == nullptr) {
    std::fprintf(stderr, "no row %s\n", argv[1]);
    return 2;
  }
  const long calls = std::atol(argv[2]);
  const std::string_view params = row->params;
  char buffer[64];
  vxq::MacroAnswer answer{};
  bool answered = false;
  for (long i = 0; i < calls; ++i) {
    std::memcpy(buffer, params.data(), params.size());
    answered =
        vxq::EvaluateMacro(buffer, params.size(), kRussian, kNow, vxqtest::AsciiLowerCase, answer);
  }
  const Today today = TodayOf(kNow, kRussian);
  char out[24];
  int length = -1;
  for (long i = 0; i < calls; ++i) {
    std::memcpy(buffer, params.data(), params.size());
    length = EvaluateYardstick(buffer, params.size(), today, out);
  }
  if (answered != (length >= 0) ||
      (answered && std::string_view(out) != std::string_view(answer.text, answer.length))) {
    std::fprintf(stderr, "the yardstick answers %s differently\n", row->name);
    return 1;
  }
  return 0;
}
