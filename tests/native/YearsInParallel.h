// Runs an exhaustive check over a range of years on several threads, so
// that visiting every day of the calendar stays quick under the sanitizers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace vxqtest {

// Calls check(year, failures) for every year from `first` to `last`, the
// years split into contiguous runs, one thread each; `check` appends a
// message to `failures` for each fault it finds. Reports the first few
// messages of each run as test failures, in the order of the years.
template <class Check>
void ForEachYearInParallel(int first, int last, Check check) {
  constexpr std::size_t kReportedPerRun = 5;
  const int runs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::vector<std::vector<std::string>> failures(static_cast<std::size_t>(runs));
  std::vector<std::thread> threads;
  const int span = last - first + 1;
  for (int run = 0; run < runs; ++run) {
    const int from = first + span * run / runs;
    const int to = first + span * (run + 1) / runs - 1;
    std::vector<std::string>& out = failures[static_cast<std::size_t>(run)];
    threads.emplace_back([from, to, &out, &check] {
      for (int year = from; year <= to && out.size() < kReportedPerRun; ++year) check(year, out);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& run : failures) {
    for (std::size_t i = 0; i < run.size() && i < kReportedPerRun; ++i) ADD_FAILURE() << run[i];
  }
}

}  // namespace vxqtest
