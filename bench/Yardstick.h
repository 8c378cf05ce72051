// A yardstick for the plug-in's evaluation: one pass over the parameter
// text, written for speed alone and for nothing else. It reads the text in
// place (no copy, no allocation), skips the spaces as it meets them, and
// takes what depends only on the clock and the locale from a `Today`
// computed once per date. It exists to say what the work itself costs; the
// plug-in never links it, and the benchmark checks that it answers exactly
// as the plug-in does before it prints a figure.
//
// The lower-casing is ASCII, the one the benchmark hands the plug-in too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/DateReader.h"

namespace vxq::bench {

// Everything the evaluation needs from the clock reading and the settings.
struct Today {
  std::int32_t day;  // today's day number
  bool partway;      // the clock is past 00:00
  int year, month, dayOfMonth;
  int windowStart;     // the first year of the two-digit window
  int windowHundreds;  // its whole hundreds
  char separator;
  DateOrder order;
};

inline Today TodayOf(const LocalTime& now, const DateSettings& settings) {
  Today t{};
  t.day = DayNumber(now.date);
  t.partway = TimeOfDay(now) > 0;
  t.year = now.date.year;
  t.month = now.date.month;
  t.dayOfMonth = now.date.day;
  t.windowStart = now.date.year - 50;
  t.windowHundreds = t.windowStart / 100 * 100;
  t.separator = settings.separator;
  t.order = settings.order;
  return t;
}

// Writes the answer and its NUL to `out` (at least 24 bytes) and returns its
// length, or -1 when the text is refused. Compiled apart (Yardstick.cpp), so
// that a call costs what a call of EvaluateMacro costs.
int EvaluateYardstick(const char* p, std::size_t n, const Today& t, char* out) noexcept;

}  // namespace vxq::bench
