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

// Divisible by 4, and by 400 when by 100.
constexpr bool IsLeapYear(int year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

namespace calendar_detail {

// The length of each month in a common year.
inline constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// For each month [1:12], the days from 1 March to its first day, in a year
// counted from 1 March (January and February come last in it).
inline constexpr int kDaysFromMarch[12] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};

}  // namespace calendar_detail

// Length of `month` in [1:12] of `year`.
constexpr int DaysInMonth(int year, int month) noexcept {
  return month == 2 && IsLeapYear(year) ? 29 : calendar_detail::kDaysInMonth[month - 1];
}

// True when the date exists: year 1 to 9999, month 1 to 12, day 1 to the
// month's length. 31 February is refused, never rolled over into March.
constexpr bool IsValidDate(const CivilDate& date) noexcept {
  return date.year >= kFirstYear && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

// Day number of a valid date, with years counted from 1 March: the year
// that began on the 1 March on or before the date (its calendar year, less
// one in January and February) has that many such years before it, 365
// days each, plus one for every fourth, less one for every hundredth, plus
// one for every four-hundredth (a leap day is the last day of such a year,
// so no leap test is needed); then the days from 1 March to the month's
// first and the day itself. 693900 is the day count of 30 December 1899,
// which puts that day at 0.
constexpr std::int32_t DayNumber(const CivilDate& date) noexcept {
  const std::int32_t years = date.year - (date.month <= 2 ? 1 : 0);  // [0:9999]
  const std::int32_t days = 365 * years + years / 4 - years / 100 + years / 400 +
                            calendar_detail::kDaysFromMarch[date.month - 1] + date.day;
  return days - 693900;  // [-693593:2958465]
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
