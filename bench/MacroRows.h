// The rows of the evaluation's benchmarks: texts, clock and settings shared
// by macro_bench and macro_calls.
#pragma once

#include <string_view>

#include "runtime/DateReader.h"

namespace vxq::bench {

inline constexpr DateSettings kRussian{'.', DateOrder::DayMonthYear};
inline constexpr LocalTime kNow{{2007, 8, 2}, 12, 0, 0, 0};

struct Row {
  const char* name;
  std::string_view params;
};
inline constexpr Row kRows[] = {
    {"days", "19.08.1983#days"},               // "8749 дней"
    {"daysleft", "29.02.1984#daysleft"},       // "210 дней"
    {"left", "01.01.2030#left"},               // "8187"
    {"leftex", "01.01.2030#leftex"},           // "8187 дней"
    {"refused_date", "31.02.2000#days"},       // no such date
    {"refused_separator", "19-08-1983#days"},  // at the first separator
    {"refused_command", "19.08.1983#nope"},    // no such command
};

}  // namespace vxq::bench
