// Calendar arithmetic of the plug-in: proleptic Gregorian dates of the
// years 1 to 9999 and their day numbers.
//
// The epoch is 30 December 1899 00:00, local wall-clock time: that day is
// day number 0, 1 January 1900 is 2, 1 January 0001 is -693593 and
// 31 December 9999 is 2958465. A point in time is counted exactly, in
// milliseconds since the epoch. The calendar is the Gregorian one carried
// back before 1582 (proleptic), with no time zones and no daylight-saving
// arithmetic: the clock reading is taken as it is shown.
//
// Every function here is constexpr and noexcept and works on plain
// integers; none allocates, none fails. Functions that need a valid date say
// so in their contract; `IsValidDate` is the one to ask first.
#pragma once

#include <cstdint>

namespace vxq {

// A calendar date as written: year in [1:9999], month in [1:12], day in
// [1:DaysInMonth(year, month)] once `IsValidDate` holds.
struct CivilDate {
  int year;
  int month;
  int day;
};

// A reading of the local clock, field for field as the system gives it:
// hour in [0:23], minute and second in [0:59], millisecond in [0:999].
struct LocalTime {
  CivilDate date;
  int hour;
  int minute;
  int second;
  int millisecond;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// Divisible by 4, and by 400 when by 100. Among multiples of 4, those of
// 100 are those of 25, and those of 400 are those of 16: two masks and one
// division by a constant in place of three.
constexpr bool IsLeapYear(int year) noexcept {
  return (year & 3) == 0 && (year % 25 != 0 || (year & 15) == 0);
}

namespace calendar_detail {

// The month tables at namespace scope: a table declared inside a function
// is built afresh on the stack by every call. The longest each month can
// be, February with its 29th (DaysInMonth takes it off in a common year):
inline constexpr unsigned kLongestMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// For each month [1:12], how a date in it is counted from 1 March: the
// year it belongs to in that count is its calendar year less `yearsBack`
// (January and February close the year that began the March before), and
// `fromMarch` holds the days from 1 March to the month's first, less 693900,
// which puts 30 December 1899 at 0 (DayNumber). One table, so that both
// come from a single look by the month.
struct FromMarch {
  std::int32_t yearsBack;
  std::int32_t fromMarch;
};
inline constexpr FromMarch kFromMarch[13] = {{0, 0},
                                             {1, 306 - 693900},
                                             {1, 337 - 693900},
                                             {0, 0 - 693900},
                                             {0, 31 - 693900},
                                             {0, 61 - 693900},
                                             {0, 92 - 693900},
                                             {0, 122 - 693900},
                                             {0, 153 - 693900},
                                             {0, 184 - 693900},
                                             {0, 214 - 693900},
                                             {0, 245 - 693900},
                                             {0, 275 - 693900}};

}  // namespace calendar_detail

// Length of `month` in [1:12] of `year`.
constexpr int DaysInMonth(int year, int month) noexcept {
  return month == 2 && !IsLeapYear(year)
             ? 28
             : static_cast<int>(calendar_detail::kLongestMonth[month - 1]);
}

// True when the date exists: year 1 to 9999, month 1 to 12, day 1 to the
// month's length. 31 February is refused, never rolled over into March.
constexpr bool IsValidDate(const CivilDate& date) noexcept {
  // Each range as one unsigned comparison (below its start wraps around),
  // the day against the longest its month can be; the year is asked only
  // of a 29 February.
  return static_cast<unsigned>(date.year - kFirstYear) <= unsigned{kLastYear - kFirstYear} &&
         static_cast<unsigned>(date.month - 1) < 12u &&
         static_cast<unsigned>(date.day - 1) < calendar_detail::kLongestMonth[date.month - 1] &&
         (date.day != 29 || date.month != 2 || IsLeapYear(date.year));
}

// Day number of a valid date, with years counted from 1 March: Y, the year
// that began on the 1 March on or before the date (its calendar year, less
// one in January and February), has Y such years before it, 365 days each,
// plus one for every fourth, less one for every hundredth, plus one for
// every four-hundredth (a leap day is the last day of such a year, so no
// leap test is needed); then the days from 1 March to the month's first and
// the day itself (calendar_detail::kFromMarch holds the first two and the
// shift that puts 30 December 1899 at 0).
constexpr std::int32_t DayNumber(const CivilDate& date) noexcept {
  const calendar_detail::FromMarch& month = calendar_detail::kFromMarch[date.month];
  // Unsigned: the divisions by constants need no correction for negative
  // numbers. 365 days a year and one every fourth are 1461 every four
  // years, and Y / 400 is (Y / 100) / 4.
  const auto years = static_cast<std::uint32_t>(date.year - month.yearsBack);  // [0:9999]
  const std::uint32_t hundreds = years / 100;
  const std::uint32_t days = 1461 * years / 4 - hundreds + hundreds / 4;
  return static_cast<std::int32_t>(days) + date.day + month.fromMarch;  // [-693593:2958465]
}

// Calendar days from `from` to `to`, two valid dates with `to` no earlier
// than `from` and less than 366 days after it (the next anniversary of a
// date, say). Counted from 1 March, the two lie in the same year or in
// consecutive ones, so of DayNumber's years only the one between them is
// left: 365 days, and its leap day when the next calendar year is a leap
// year.
constexpr std::int32_t DaysAhead(const CivilDate& from, const CivilDate& to) noexcept {
  const calendar_detail::FromMarch& fromMonth = calendar_detail::kFromMarch[from.month];
  const calendar_detail::FromMarch& toMonth = calendar_detail::kFromMarch[to.month];
  const int fromYear = from.year - fromMonth.yearsBack;
  const int days = toMonth.fromMarch - fromMonth.fromMarch + to.day - from.day;
  if (to.year - toMonth.yearsBack == fromYear) return days;
  return days + 365 + (IsLeapYear(fromYear + 1) ? 1 : 0);
}

// Milliseconds since 00:00 of the reading's own day, in [0:86'399'999].
constexpr std::int64_t TimeOfDay(const LocalTime& now) noexcept {
  return ((std::int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

// The clock reading as milliseconds since the epoch, exact over the whole
// range (at most about 2.6e14). Precondition: a valid reading.
constexpr std::int64_t MillisecondsOf(const LocalTime& now) noexcept {
  return std::int64_t{DayNumber(now.date)} * kMillisecondsPerDay + TimeOfDay(now);
}

constexpr bool IsValidLocalTime(const LocalTime& now) noexcept {
  return IsValidDate(now.date) && now.hour >= 0 && now.hour <= 23 && now.minute >= 0 &&
         now.minute <= 59 && now.second >= 0 && now.second <= 59 && now.millisecond >= 0 &&
         now.millisecond <= 999;
}

static_assert(DayNumber({1899, 12, 30}) == 0);
static_assert(DayNumber({1900, 1, 1}) == 2);
static_assert(DayNumber({1983, 8, 19}) == 30547);
static_assert(DayNumber({1, 1, 1}) == -693593);
static_assert(DayNumber({9999, 12, 31}) == 2958465);
static_assert(!IsValidDate({2000, 2, 30}) && IsValidDate({2000, 2, 29}) &&
              !IsValidDate({1900, 2, 29}) && !IsValidDate({0, 1, 1}) &&
              !IsValidDate({10000, 1, 1}));

}  // namespace vxq
