// The date reader: the order and separator taken from the locale's
// settings, the forms of a date it accepts and those it refuses, the
// two-digit-year window, and every date of the calendar read back in each
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "YearsInParallel.h"
#include "runtime/DateReader.h"

namespace vxq {
// For the messages of failed expectations.
std::ostream& operator<<(std::ostream& out, const std::optional<CivilDate>& date) {
  if (!date) return out << "refused";
  return out << date->year << "-" << date->month << "-" << date->day;
}
}  // namespace vxq

namespace {

using namespace std::string_view_literals;
using vxq::CivilDate;
using vxq::DateOrder;
using vxq::DateSettings;

constexpr DateSettings kDayFirst{'.', DateOrder::DayMonthYear};              // dd.MM.yyyy
constexpr DateSettings kMonthFirst{'/', DateOrder::MonthDayYear};            // M/d/yyyy
constexpr DateSettings kYearFirst{'-', DateOrder::YearMonthDay};             // yyyy-MM-dd
constexpr DateSettings kMonthFirstDot{'.', DateOrder::MonthDayYear};         // MM.dd.yyyy
constexpr DateSettings kCyrillicSeparator{'\xF1', DateOrder::DayMonthYear};  // "с" in CP1251
constexpr std::optional<CivilDate> kRefused = std::nullopt;

// ReadDate's answer as an optional date, for comparisons and messages.
std::optional<CivilDate> Read(std::string_view text, const DateSettings& settings,
                              int currentYear) {
  CivilDate date;
  if (!vxq::ReadDate(text, settings, currentYear, date)) return std::nullopt;
  return date;
}

bool Same(const std::optional<CivilDate>& a, const std::optional<CivilDate>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->year == b->year && a->month == b->month && a->day == b->day;
}

TEST(DateOrderOf, FirstFieldLetterOfTheShortDateFormat) {
  struct Case {
    std::string_view format;
    DateOrder order;
  };
  const Case cases[] = {
      {"dd.MM.yyyy", DateOrder::DayMonthYear},
      {"d/M/yy", DateOrder::DayMonthYear},
      {"D.M.Y", DateOrder::DayMonthYear},
      {"dddd, MMMM d, yyyy", DateOrder::DayMonthYear},
      {"M/d/yyyy", DateOrder::MonthDayYear},
      {"MM-dd-yy", DateOrder::MonthDayYear},
      {"m/d/yy", DateOrder::MonthDayYear},  // what stands when the locale gives none
      {"yyyy-MM-dd", DateOrder::YearMonthDay},
      {"Y.m.d", DateOrder::YearMonthDay},
      {"gg ee/MM/dd", DateOrder::YearMonthDay},  // an era first
      {"E", DateOrder::YearMonthDay},
      {"'Week' d", DateOrder::YearMonthDay},  // quoted text is scanned like the rest
      {"", DateOrder::MonthDayYear},
      {"./- tt", DateOrder::MonthDayYear},
      {"\xE4\xE4.\xEC\xEC.\xE3\xE3", DateOrder::MonthDayYear},  // "дд.мм.гг": Latin letters only
  };
  for (const Case& c : cases) EXPECT_EQ(vxq::DateOrderOf(c.format), c.order) << c.format;
}

TEST(DateSeparatorOf, OneCharacterOrTheSlash) {
  struct Case {
    std::string_view setting;
    char separator;
  };
  const Case cases[] = {
      {".", '.'}, {"/", '/'},  {"-", '-'},  {" ", ' '},  {"\xF1", '\xF1'},
      {"", '/'},  {". ", '/'}, {"//", '/'}, {"-.", '/'},
  };
  for (const Case& c : cases) EXPECT_EQ(vxq::DateSeparatorOf(c.setting), c.separator) << c.setting;
}

struct ReadCase {
  std::string_view text;
  DateSettings settings;
  int currentYear;
  std::optional<CivilDate> expected;
};

// Each case is read from a block of exactly its size, so that a look past
// the text is an overflow the sanitizer build reports.
void ExpectReads(const ReadCase& c) {
  const auto block = std::make_unique<char[]>(c.text.size());
  std::copy(c.text.begin(), c.text.end(), block.get());
  const std::optional<CivilDate> read =
      Read(std::string_view{block.get(), c.text.size()}, c.settings, c.currentYear);
  EXPECT_TRUE(Same(read, c.expected)) << "\"" << c.text << "\" in " << c.currentYear << ": read "
                                      << read << ", expected " << c.expected;
}

TEST(ReadDate, AcceptedForms) {
  const ReadCase cases[] = {
      {"19.08.1983", kDayFirst, 2007, CivilDate{1983, 8, 19}},
      {"1.8.1983", kDayFirst, 2007, CivilDate{1983, 8, 1}},
      {"19.08.1983.", kDayFirst, 2007, CivilDate{1983, 8, 19}},  // one trailing separator
      {"19.08", kDayFirst, 2007, CivilDate{2007, 8, 19}},        // day and month of this year
      {"29.02", kDayFirst, 2008, CivilDate{2008, 2, 29}},
      {"019.008.1983", kDayFirst, 2007, CivilDate{1983, 8, 19}},
      {"0000000019.08.1983", kDayFirst, 2007, CivilDate{1983, 8, 19}},  // zeros without limit
      {"19.08.01983", kDayFirst, 2007, CivilDate{1983, 8, 19}},
      {"19.08.083", kDayFirst, 2007, CivilDate{83, 8, 19}},  // three digits: as written
      {"19.08.0083", kDayFirst, 2007, CivilDate{83, 8, 19}},
      {"19.08.001", kDayFirst, 2007, CivilDate{1, 8, 19}},
      {"19.08.83", kDayFirst, 2007, CivilDate{1983, 8, 19}},
      {"19.08.0", kDayFirst, 2007, CivilDate{2000, 8, 19}},
      {"19.08.00", kDayFirst, 2007, CivilDate{2000, 8, 19}},
      {"1.1.1", kDayFirst, 2007, CivilDate{2001, 1, 1}},
      {"29.02.2000", kDayFirst, 2007, CivilDate{2000, 2, 29}},
      {"29.02.2004", kDayFirst, 2007, CivilDate{2004, 2, 29}},
      {"31.12.9999", kDayFirst, 2007, CivilDate{9999, 12, 31}},
      {"01.01.0001", kDayFirst, 2007, CivilDate{1, 1, 1}},
      {"1.1.1000", kDayFirst, 2007, CivilDate{1000, 1, 1}},
      {"30.04.2007", kDayFirst, 2007, CivilDate{2007, 4, 30}},
      {"08/19/1983", kMonthFirst, 2007, CivilDate{1983, 8, 19}},
      {"8/19/1983/", kMonthFirst, 2007, CivilDate{1983, 8, 19}},
      {"8/19", kMonthFirst, 2007, CivilDate{2007, 8, 19}},  // month first
      {"08.19.83", kMonthFirstDot, 2007, CivilDate{1983, 8, 19}},
      {"1983-08-19", kYearFirst, 2007, CivilDate{1983, 8, 19}},
      {"1983-08-19-", kYearFirst, 2007, CivilDate{1983, 8, 19}},
      {"83-8-19", kYearFirst, 2007, CivilDate{1983, 8, 19}},  // the year first, windowed
      {"0-1-1", kYearFirst, 2007, CivilDate{2000, 1, 1}},
      {"01000-1-1", kYearFirst, 2007, CivilDate{1000, 1, 1}},
      {"08-19", kYearFirst, 2007, CivilDate{2007, 8, 19}},  // month first
      {"19\xF1"
       "08\xF1"
       "1983",
       kCyrillicSeparator, 2007, CivilDate{1983, 8, 19}},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

TEST(ReadDate, RefusedForms) {
  const ReadCase cases[] = {
      {"", kDayFirst, 2007, kRefused},
      {"19", kDayFirst, 2007, kRefused},
      {"19.", kDayFirst, 2007, kRefused},
      {".08.1983", kDayFirst, 2007, kRefused},
      {"19..1983", kDayFirst, 2007, kRefused},
      {"19.08.", kDayFirst, 2007, kRefused},  // a separator after two numbers wants a third
      {"19.08.1983..", kDayFirst, 2007, kRefused},
      {"19.08.1983.1", kDayFirst, 2007, kRefused},
      {"19.08.1983x", kDayFirst, 2007, kRefused},
      {"x19.08.1983", kDayFirst, 2007, kRefused},
      {" 19.08.1983", kDayFirst, 2007, kRefused},
      {"19.08.1983\t", kDayFirst, 2007, kRefused},
      {"19.08\0.1983"sv, kDayFirst, 2007, kRefused},
      {"19.08.1983#days", kDayFirst, 2007, kRefused},
      {"+19.08.1983", kDayFirst, 2007, kRefused},
      {"19.-8.1983", kDayFirst, 2007, kRefused},
      {"1e1.08.1983", kDayFirst, 2007, kRefused},
      {"19-08-1983", kDayFirst, 2007, kRefused},  // the wrong separator
      {"19/08/1983", kDayFirst, 2007, kRefused},
      {"19.08-1983", kDayFirst, 2007, kRefused},
      {"19.08.19831", kDayFirst, 2007, kRefused},  // a fifth significant digit
      {"19.08.10000", kDayFirst, 2007, kRefused},
      {"1.1.010000", kDayFirst, 2007, kRefused},
      {"19.08.4294969279", kDayFirst, 2007, kRefused},  // 2^32 + 1983
      {"19.08.99999999999999999999", kDayFirst, 2007, kRefused},
      {"00019.08.19831", kDayFirst, 2007, kRefused},
      {"19.08.000", kDayFirst, 2007, kRefused},  // the year 0, written with three digits
      {"19.08.0000", kDayFirst, 2007, kRefused},
      {"00.08.1983", kDayFirst, 2007, kRefused},
      {"32.08.1983", kDayFirst, 2007, kRefused},
      {"31.04.1983", kDayFirst, 2007, kRefused},
      {"31.06.1983", kDayFirst, 2007, kRefused},
      {"31.09.1983", kDayFirst, 2007, kRefused},
      {"31.11.1983", kDayFirst, 2007, kRefused},
      {"30.02.2000", kDayFirst, 2007, kRefused},
      {"31.02.2000", kDayFirst, 2007, kRefused},
      {"29.02.1900", kDayFirst, 2007, kRefused},
      {"29.02.2001", kDayFirst, 2007, kRefused},
      {"29.02.2100", kDayFirst, 2007, kRefused},
      {"29.02", kDayFirst, 2007, kRefused},  // this year has no 29 February
      {"19.00.1983", kDayFirst, 2007, kRefused},
      {"19.13.1983", kDayFirst, 2007, kRefused},
      {"1000.1.1983", kDayFirst, 2007, kRefused},
      {"19/08/1983", kMonthFirst, 2007, kRefused},  // month 19
      {"8.19.1983", kMonthFirst, 2007, kRefused},
      {"19.08.1983", kMonthFirstDot, 2007, kRefused},
      {"19/8", kMonthFirst, 2007, kRefused},
      {"10000-1-1", kYearFirst, 2007, kRefused},
      {"000-1-1", kYearFirst, 2007, kRefused},
      {"19-08-1983", kYearFirst, 2007, kRefused},
      {"1983-08-19--", kYearFirst, 2007, kRefused},
      {"19.08.1983", kCyrillicSeparator, 2007, kRefused},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

TEST(ReadDate, TwoDigitYearWindow) {
  const ReadCase cases[] = {
      {"19.08.83", kDayFirst, 1933, CivilDate{1883, 8, 19}},
      {"19.08.83", kDayFirst, 1934, CivilDate{1983, 8, 19}},
      {"19.08.83", kDayFirst, 2033, CivilDate{1983, 8, 19}},
      {"19.08.83", kDayFirst, 2034, CivilDate{2083, 8, 19}},
      {"1.1.57", kDayFirst, 2007, CivilDate{1957, 1, 1}},  // current year - 50
      {"1.1.56", kDayFirst, 2007, CivilDate{2056, 1, 1}},  // current year + 49
      {"1.1.00", kDayFirst, 2050, CivilDate{2000, 1, 1}},
      {"1.1.99", kDayFirst, 2050, CivilDate{2099, 1, 1}},
      {"1.1.99", kDayFirst, 2049, CivilDate{1999, 1, 1}},
      {"1.1.98", kDayFirst, 2049, CivilDate{2098, 1, 1}},
      {"1.1.0", kDayFirst, 149, CivilDate{100, 1, 1}},
      {"1.1.99", kDayFirst, 149, CivilDate{99, 1, 1}},
      {"1.1.50", kDayFirst, 50, CivilDate{50, 1, 1}},
      {"1.1.00", kDayFirst, 50, kRefused},  // the year 0
      {"1.1.49", kDayFirst, 9999, CivilDate{9949, 1, 1}},
      {"1.1.48", kDayFirst, 9999, kRefused},  // the year 10048
      {"1.1.10", kDayFirst, 9960, CivilDate{9910, 1, 1}},
      {"1.1.09", kDayFirst, 9960, kRefused},  // the year 10009
      {"1.1.083", kDayFirst, 2007, CivilDate{83, 1, 1}},
      {"1.1.100", kDayFirst, 2007, CivilDate{100, 1, 1}},
  };
  for (const ReadCase& c : cases) ExpectReads(c);
}

std::string Show(std::string_view text, const std::optional<CivilDate>& read) {
  std::ostringstream out;
  out << "\"" << text << "\" read " << read;
  return out.str();
}

// For every current year from 50 on and every year written with one or two
// digits: the year read is the one of the hundred from current year - 50 to
// current year + 49 that ends in those digits, or the date is refused when
// that year lies past 9999 or is 0.
TEST(ReadDate, TwoDigitYearsLandInTheHundredAroundTheCurrentYear) {
  vxqtest::ForEachYearInParallel(50, 9999, [](int current, std::vector<std::string>& failures) {
    for (int written = 0; written <= 99; ++written) {
      int expected = current - 50;
      while (expected % 100 != written) ++expected;
      const bool exists = expected >= 1 && expected <= 9999;
      // "1.1.07", and for the years below 10 also "1.1.7".
      const char twoDigits[] = {'1',
                                '.',
                                '1',
                                '.',
                                static_cast<char>('0' + written / 10),
                                static_cast<char>('0' + written % 10)};
      const char oneDigit[] = {'1', '.', '1', '.', static_cast<char>('0' + written % 10)};
      for (const std::string_view text :
           {std::string_view{twoDigits, 6}, std::string_view{oneDigit, written < 10 ? 5u : 0u}}) {
        if (text.empty()) continue;
        const std::optional<CivilDate> read = Read(text, kDayFirst, current);
        if (exists != read.has_value() || (read && read->year != expected)) {
          failures.push_back(Show(text, read) + " in " + std::to_string(current) +
                             ", expected the year " + std::to_string(expected));
        }
      }
    }
  });
}

// Writes `value` with `width` digits, leading zeros as needed.
char* Put(char* p, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) p[i] = static_cast<char>('0' + value % 10);
  return p + width;
}

// The date in each of the three orders, with a four-digit year; day and
// month with two digits in even years, as few as they need in odd ones.
struct WrittenDates {
  char text[3][16];
  std::size_t length[3];
};

WrittenDates Write(const CivilDate& date) {
  WrittenDates out{};
  const int dayWidth = date.year % 2 == 0 || date.day >= 10 ? 2 : 1;
  const int monthWidth = date.year % 2 == 0 || date.month >= 10 ? 2 : 1;
  char* p = out.text[0];  // day, month, year
  p = Put(p, date.day, dayWidth), *p++ = '.', p = Put(p, date.month, monthWidth), *p++ = '.';
  out.length[0] = static_cast<std::size_t>(Put(p, date.year, 4) - out.text[0]);
  p = out.text[1];  // month, day, year
  p = Put(p, date.month, monthWidth), *p++ = '/', p = Put(p, date.day, dayWidth), *p++ = '/';
  out.length[1] = static_cast<std::size_t>(Put(p, date.year, 4) - out.text[1]);
  p = out.text[2];  // year, month, day
  p = Put(p, date.year, 4), *p++ = '-', p = Put(p, date.month, monthWidth), *p++ = '-';
  out.length[2] = static_cast<std::size_t>(Put(p, date.day, dayWidth) - out.text[2]);
  return out;
}

constexpr DateSettings kOrders[3] = {kDayFirst, kMonthFirst, kYearFirst};

int MonthLength(int year, int month) {
  constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 400 == 0 || (year % 100 != 0 && year % 4 == 0);
  return kLength[month - 1] + (month == 2 && leap ? 1 : 0);
}

TEST(ReadDate, EveryDateOfTheCalendarReadsBackInEachOrder) {
  vxqtest::ForEachYearInParallel(1, 9999, [](int y, std::vector<std::string>& failures) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= MonthLength(y, m); ++d) {
        const CivilDate date{y, m, d};
        const WrittenDates written = Write(date);
        for (int order = 0; order < 3; ++order) {
          const std::string_view text{written.text[order], written.length[order]};
          const std::optional<CivilDate> read = Read(text, kOrders[order], 2007);
          if (!Same(read, date)) failures.push_back(Show(text, read));
        }
      }
    }
  });
}

// Day 0 and every day past the month's length up to 32, and the months 0
// and 13, in every year and each order.
TEST(ReadDate, EveryMissingDayOfTheCalendarIsRefused) {
  vxqtest::ForEachYearInParallel(1, 9999, [](int y, std::vector<std::string>& failures) {
    auto expectRefused = [&](const CivilDate& date) {
      const WrittenDates written = Write(date);
      for (int order = 0; order < 3; ++order) {
        const std::string_view text{written.text[order], written.length[order]};
        const std::optional<CivilDate> read = Read(text, kOrders[order], 2007);
        if (read) failures.push_back(Show(text, read));
      }
    };
    for (int m = 1; m <= 12; ++m) {
      expectRefused({y, m, 0});
      for (int d = MonthLength(y, m) + 1; d <= 32; ++d) expectRefused({y, m, d});
    }
    expectRefused({y, 0, 1});
    expectRefused({y, 13, 1});
  });
}

}  // namespace
