// A yardstick for the plug-in's evaluation: one pass over the parameter
// text, written for speed alone and for nothing else. It reads the text in
// place (no copy, no allocation) and takes everything that depends only on
// the clock and the locale from a `Today` computed once per date, so that a
// call does only the work that belongs to its text. It exists to say what
// that work costs; the plug-in never links it, and the benchmark checks that
// it answers exactly as the plug-in does before it prints a figure.
//
// The lower-casing is ASCII, the one the benchmark hands the plug-in too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/Calendar.h"
#include "runtime/DateReader.h"

namespace vxq::bench {

// Everything the evaluation needs from the clock reading and the settings,
// in the form the evaluation uses it.
struct Today {
  std::int32_t day;       // today's day number
  std::int32_t dayAfter;  // the day a count "until" starts from: tomorrow once past 00:00
  int year;               // this year, the year of a date written without one
  unsigned monthDay;      // today's month * 32 + day, ordered as the days of a year are
  int windowStart;        // the first year of the two-digit window
  int windowHundreds;     // its whole hundreds (truncated toward zero)
  // The separator's byte, or 256, which no byte equals, when it is one
  // that can never separate: the space is removed before the date is read,
  // "#" ends the date, and a digit is read on as part of the number before
  // it unless that number has reached 1000. With a digit, then, the first
  // number is at least 1000, and so is the second when a third follows; in
  // every order one of them is a day or a month, so no date is read.
  unsigned separator;
  bool dayFirst;   // day-month-year: the day before the month
  bool yearFirst;  // year-month-day
  // The next anniversary, this year's [0] or next year's [1]: whether that
  // year exists (not 10000), whether it has a 29 February, and the day
  // number of the day before the 1st of each month [1:12].
  bool anniversaryExists[2];
  bool anniversaryLeap[2];
  std::int32_t anniversaryBase[2][13];
};

inline Today TodayOf(const LocalTime& now, const DateSettings& settings) {
  Today t{};
  t.day = DayNumber(now.date);
  t.dayAfter = t.day + (TimeOfDay(now) > 0 ? 1 : 0);
  t.year = now.date.year;
  t.monthDay = static_cast<unsigned>(now.date.month * 32 + now.date.day);
  t.windowStart = now.date.year - 50;
  t.windowHundreds = t.windowStart / 100 * 100;
  const unsigned separator = static_cast<unsigned char>(settings.separator);
  const bool separates = separator != ' ' && separator != '#' && separator - '0' > 9;
  t.separator = separates ? separator : 256;
  t.dayFirst = settings.order == DateOrder::DayMonthYear;
  t.yearFirst = settings.order == DateOrder::YearMonthDay;
  for (int next = 0; next < 2; ++next) {
    const int year = now.date.year + next;
    t.anniversaryExists[next] = year <= kLastYear;
    if (!t.anniversaryExists[next]) continue;
    t.anniversaryLeap[next] = IsLeapYear(year);
    for (int month = 1; month <= 12; ++month) {
      t.anniversaryBase[next][month] = DayNumber({year, month, 1}) - 1;
    }
  }
  return t;
}

// Writes the answer and its NUL to `out` (at least 24 bytes, some of them
// used as scratch after the NUL) and returns its length, or -1 when the text
// is refused. Compiled apart (Yardstick.cpp), so that a call costs what a
// call of EvaluateMacro costs.
int EvaluateYardstick(const char* text, std::size_t n, const Today& t, char* out) noexcept;

}  // namespace vxq::bench
