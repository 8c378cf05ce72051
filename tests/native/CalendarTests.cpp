// The calendar arithmetic: day numbers of the proleptic Gregorian calendar
// over the years 1 to 9999, checked day by day against std::chrono, and the
// clock reading as a point in time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "YearsInParallel.h"
#include "runtime/Calendar.h"

namespace {

using namespace std::chrono;
using vxq::CivilDate;
using vxq::LocalTime;
using vxqtest::Show;

// std::chrono counts from 1 January 1970, which is day number 25569.
constexpr std::int32_t kUnixEpochDayNumber = 25569;

CivilDate CivilOf(const year_month_day& ymd) {
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

TEST(DayNumber, FixedPoints) {
  struct Case {
    CivilDate date;
    std::int32_t number;
  };
  const Case cases[] = {
      {{1899, 12, 30}, 0},    {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
      {{1899, 12, 29}, -1},   {{1970, 1, 1}, 25569},     {{1983, 8, 19}, 30547},
      {{2000, 2, 29}, 36585}, {{2000, 3, 1}, 36586},     {{1, 1, 1}, -693593},
      {{1, 12, 31}, -693229}, {{9999, 12, 31}, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vxq::DayNumber(c.date), c.number) << Show(c.date);
  }
}

// Every day from 1 January 0001 to 31 December 9999, both ways: the day
// number of each date std::chrono names, and the date std::chrono names for
// the day number of each date.
TEST(DayNumber, EveryDayAgreesWithChrono) {
  vxqtest::ForEachYearInParallel(1, 9999, [](int y, std::vector<std::string>& failures) {
    const sys_days first{year{y} / January / 1};
    const sys_days last{year{y} / December / 31};
    for (sys_days d = first; d <= last; d += days{1}) {
      const CivilDate date = CivilOf(year_month_day{d});
      const std::int32_t expected =
          static_cast<std::int32_t>(d.time_since_epoch().count()) + kUnixEpochDayNumber;
      const std::int32_t number = vxq::DayNumber(date);
      const CivilDate back = CivilOf(year_month_day{sys_days{days{number - kUnixEpochDayNumber}}});
      if (number != expected || back.year != date.year || back.month != date.month ||
          back.day != date.day) {
        failures.push_back(Show(date) + ": day number " + std::to_string(number) + ", expected " +
                           std::to_string(expected) + ", which is " + Show(back));
      }
    }
  });
}

// Which dates exist: every year 0 to 10000, every month 0 to 13, every day 0
// to 32, against std::chrono (whose day holds at most 255, so 32 is safe).
TEST(IsValidDate, AgreesWithChronoOnEveryField) {
  vxqtest::ForEachYearInParallel(0, 10000, [](int y, std::vector<std::string>& failures) {
    for (int m = 0; m <= 13; ++m) {
      for (int dd = 0; dd <= 32; ++dd) {
        const bool expected =
            y >= 1 && y <= 9999 &&
            year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(dd)}}
                .ok();
        if (vxq::IsValidDate({y, m, dd}) != expected) {
          failures.push_back(Show(CivilDate{y, m, dd}) +
                             (expected ? " should be valid" : " should not"));
        }
      }
    }
  });
}

TEST(ClockReading, Milliseconds) {
  struct Case {
    LocalTime now;
    std::int64_t milliseconds;
  };
  const Case cases[] = {
      {{{1899, 12, 30}, 0, 0, 0, 0}, 0},
      {{{1899, 12, 30}, 0, 0, 0, 1}, 1},
      {{{1899, 12, 31}, 12, 0, 0, 0}, 129'600'000},
      {{{1899, 12, 29}, 18, 0, 0, 0}, -21'600'000},  // a quarter of a day before the epoch
      {{{1900, 1, 1}, 23, 59, 59, 999}, 259'199'999},
      {{{1, 1, 1}, 0, 0, 0, 0}, -693593LL * 86'400'000},
      {{{9999, 12, 31}, 23, 59, 59, 999}, 2958466LL * 86'400'000 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vxq::MillisecondsOf(c.now), c.milliseconds) << Show(c.now);
  }
}

TEST(ClockReading, ValidReadings) {
  struct Case {
    LocalTime now;
    bool valid;
  };
  const Case cases[] = {
      {{{2007, 8, 2}, 0, 0, 0, 0}, true},    {{{2007, 8, 2}, 23, 59, 59, 999}, true},
      {{{1, 1, 1}, 0, 0, 0, 0}, true},       {{{9999, 12, 31}, 23, 59, 59, 999}, true},
      {{{2007, 8, 2}, 24, 0, 0, 0}, false},  {{{2007, 8, 2}, 0, 60, 0, 0}, false},
      {{{2007, 8, 2}, 0, 0, 60, 0}, false},  {{{2007, 8, 2}, 0, 0, 0, 1000}, false},
      {{{2007, 8, 2}, -1, 0, 0, 0}, false},  {{{2007, 8, 2}, 0, 0, 0, -1}, false},
      {{{2007, 2, 29}, 12, 0, 0, 0}, false}, {{{10000, 1, 1}, 0, 0, 0, 0}, false},
      {{{0, 12, 31}, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vxq::IsValidLocalTime(c.now), c.valid) << Show(c.now);
  }
}

}  // namespace
