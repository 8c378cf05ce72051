// The common procedures: cutting and stripping the parameter text, the
// three day counts (fixed cases, the midnight rule, the ends of the
// calendar, and a large sample against a calendar that only knows how to
// step one day forward), and the day words over every count there can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CommProc/CommProc.h"
#include "CoreTestSupport.h"

namespace {

using vxq::CivilDate;
using vxq::LocalTime;
using vxqtest::At;
using vxqtest::Show;

// ---- CutToken and StripChars ----

TEST(CutToken, SplitsAtTheFirstDelimiter) {
  struct Case {
    std::string_view text;
    std::string_view token;
    std::string_view rest;
  };
  const Case cases[] = {
      {"19.08.1983#days", "19.08.1983", "days"},
      {"days", "days", ""},  // no delimiter: the whole text, nothing left
      {"", "", ""},
      {"#", "", ""},
      {"#days", "", "days"},
      {"##days", "", "#days"},
      {"19.08.1983#days#anything", "19.08.1983", "days#anything"},
      {"19.08.1983#", "19.08.1983", ""},
      {" 19 . 08 # Days ", " 19 . 08 ", " Days "},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    const std::string_view token = vxq::CutToken(text, '#');
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
    // Both stay views into the caller's buffer, the empty rest included:
    // the evaluation writes through them.
    EXPECT_EQ(token.data(), c.text.data()) << c.text;
    EXPECT_EQ(text.data() + text.size(), c.text.data() + c.text.size()) << c.text;
  }
}

TEST(CutToken, SuccessiveCutsTakeTheParts) {
  std::string_view text = "19.08.1983#days";
  EXPECT_EQ(vxq::CutToken(text, '#'), "19.08.1983");
  EXPECT_EQ(vxq::CutToken(text, '#'), "days");
  EXPECT_EQ(text, "");
  EXPECT_EQ(vxq::CutToken(text, '#'), "");
}

TEST(StripChars, RemovesEveryCharacterOfTheSet) {
  struct Case {
    std::string_view source;
    std::string_view set;
    std::string_view expected;
  };
  const Case cases[] = {
      {" 19 . 08 . 1983", " ", "19.08.1983"},
      {"19.08.1983", " ", "19.08.1983"},
      {"\t19.08.1983", " ", "\t19.08.1983"},  // only code 32 is a space here
      {"19\xA0.08", " ", "19\xA0.08"},        // a no-break space (CP1251) stays
      {"   ", " ", ""},
      {"", " ", ""},
      {"days", "", "days"},
      {"a-b c.d", " -.", "abcd"},
      {"\xE4\xE5\xED\xFC \xE4\xED\xFF", "\xED", "\xE4\xE5\xFC \xE4\xFF"},  // "день дня", no "н"
  };
  for (const Case& c : cases) {
    std::string out(c.source.size(), '*');
    EXPECT_EQ(vxq::StripChars(c.source, c.set, out.data()), c.expected) << c.source;
    // In place, over the source's own buffer.
    std::string buffer(c.source);
    const std::string_view stripped = vxq::StripChars(buffer, c.set, buffer.data());
    EXPECT_EQ(stripped, c.expected) << c.source;
    EXPECT_EQ(stripped.data(), buffer.data());
  }
}

// Every length up to 25 bytes, every place of a first and a second "#" or
// space, over fillers that a faulty search could take for them.
// Texts of `length` bytes of `filler`, with `sought` at `at` (none when
// `at` is past the end) and again at `second`.
std::string TextOf(std::size_t length, char filler, char sought, std::size_t at,
                   std::size_t second) {
  std::string text(length, filler);
  if (at < length) text[at] = sought;
  if (second < length) text[second] = sought;
  return text;
}

// The fillers: a letter, the bytes just above the space and the "#" ("!",
// "$"), NUL and 0x01, and bytes above 0x7F.
constexpr char kFillers[] = {'a', '$', '!', '\0', '\x80', '\xA3', '\xFF', '\x01', '\xA0'};

TEST(CutToken, FindsTheFirstDelimiterAtEveryLengthAndPlace) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (std::size_t second = at; second <= length; ++second) {
        for (const char filler : kFillers) {
          const std::string text = TextOf(length, filler, '#', at, second);
          std::string_view rest = text;
          const std::string_view token = vxq::CutToken(rest, '#');
          const std::size_t expected = std::min(text.find('#'), text.size());
          ASSERT_EQ(token.data(), text.data()) << length << " " << at;
          ASSERT_EQ(token.size(), expected) << "length " << length << ", '#' at " << at
                                            << ", filler " << static_cast<int>(filler);
          ASSERT_EQ(rest.data(), text.data() + std::min(expected + 1, text.size()));
          ASSERT_EQ(rest.data() + rest.size(), text.data() + text.size());
        }
      }
    }
  }
}

TEST(StripChars, RemovesEverySpaceAtEveryLengthAndPlace) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (std::size_t second = at; second <= length; ++second) {
        for (const char filler : {'1', '!', '\0', '\xA0', '\x21'}) {
          const std::string text = TextOf(length, filler, ' ', at, second);
          std::string expected;
          for (const char c : text) {
            if (c != ' ') expected += c;
          }
          std::string inPlace = text;
          ASSERT_EQ(vxq::StripChars(inPlace, " ", inPlace.data()), expected)
              << "length " << length << ", spaces at " << at << " and " << second;
          std::string other(text.size(), 'x');
          const std::string_view written = vxq::StripChars(text, " ", other.data());
          ASSERT_EQ(written.data(), other.data());
          ASSERT_EQ(written, expected);
        }
      }
    }
  }
}

// ---- The day counts ----

struct CountCase {
  CivilDate date;
  LocalTime now;
  std::optional<std::int32_t> expected;  // nothing: the count fails
};

constexpr std::optional<std::int32_t> kFails = std::nullopt;

TEST(DaysLived, CalendarDaysUpToToday) {
  const CountCase cases[] = {
      {{1983, 8, 19}, At(2007, 8, 2, 12), 8749},
      {{1983, 8, 19}, At(2007, 8, 2), 8749},
      {{1983, 8, 19}, At(2007, 8, 2, 23, 59, 59, 999), 8749},  // the time does not count
      {{2007, 8, 2}, At(2007, 8, 2, 12), 0},                   // today
      {{2007, 8, 1}, At(2007, 8, 2), 1},                       // yesterday
      {{2007, 8, 3}, At(2007, 8, 2, 23, 59, 59, 999), 0},      // tomorrow
      {{9999, 12, 31}, At(1, 1, 1), 0},
      {{1, 1, 1}, At(9999, 12, 31, 23, 59, 59, 999), 3652058},  // the longest count
      {{2000, 2, 29}, At(2000, 3, 1), 1},
      {{1900, 2, 28}, At(1900, 3, 1), 1},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(vxq::DaysLived(c.date, c.now), *c.expected) << Show(c.date) << " at " << Show(c.now);
  }
}

TEST(DaysToAnniversary, WholeDaysToTheNextAnniversary) {
  const CountCase cases[] = {
      {{1983, 8, 19}, At(2007, 7, 8), 42},  // exactly midnight: full calendar days
      {{1983, 8, 19}, At(2007, 7, 8, 0, 0, 0, 1), 41},
      {{1983, 8, 19}, At(2007, 7, 8, 14), 41},
      {{1983, 8, 19}, At(2007, 8, 18), 1},
      {{1983, 8, 19}, At(2007, 8, 18, 0, 0, 0, 1), 0},
      {{1983, 8, 19}, At(2007, 8, 18, 23, 59), 0},
      {{1983, 8, 19}, At(2007, 8, 19), 0},  // on the day itself
      {{1983, 8, 19}, At(2007, 8, 19, 10), 0},
      {{1983, 8, 19}, At(2007, 8, 20), 365},  // next year's
      {{1983, 8, 19}, At(2007, 8, 20, 10), 364},
      {{1983, 8, 19}, At(2007, 9, 1), 353},
      {{1983, 1, 1}, At(2007, 12, 31, 12), 0},
      {{1983, 1, 1}, At(2007, 12, 31), 1},
      {{1983, 12, 31}, At(2008, 1, 1), 365},  // 2008 is a leap year
      // 29 February: only from 1 March before a leap year to the day itself.
      {{1984, 2, 29}, At(2007, 1, 1), kFails},
      {{1984, 2, 29}, At(2007, 2, 28, 23, 59, 59, 999), kFails},
      {{1984, 2, 29}, At(2007, 3, 1), 365},
      {{1984, 2, 29}, At(2007, 3, 1, 0, 0, 0, 1), 364},
      {{1984, 2, 29}, At(2008, 1, 1, 12), 58},
      {{1984, 2, 29}, At(2008, 2, 28, 12), 0},
      {{1984, 2, 29}, At(2008, 2, 29, 23), 0},
      {{1984, 2, 29}, At(2008, 3, 1), kFails},
      {{1984, 2, 29}, At(2010, 6, 1), kFails},
      {{1984, 2, 29}, At(2011, 2, 28), kFails},
      {{1984, 2, 29}, At(2011, 3, 1), 365},
      {{1896, 2, 29}, At(1899, 3, 1), kFails},  // 1900 is not a leap year
      {{1896, 2, 29}, At(2099, 3, 1), kFails},
      {{1896, 2, 29}, At(2399, 3, 1), 365},
      // The year 10000 does not exist.
      {{1983, 8, 19}, At(9999, 8, 19, 23, 59, 59, 999), 0},
      {{1983, 8, 19}, At(9999, 8, 20), kFails},
      {{1983, 1, 1}, At(9999, 12, 31, 12), kFails},
      {{1983, 12, 31}, At(9999, 12, 31, 12), 0},
      {{9999, 12, 31}, At(1, 1, 1), 364},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(vxq::DaysToAnniversary(c.date, c.now), c.expected)
        << Show(c.date) << " at " << Show(c.now);
  }
}

TEST(DaysUntil, WholeDaysToTheDate) {
  const CountCase cases[] = {
      {{2007, 8, 12}, At(2007, 8, 2, 12), 9},  // ten days ahead, at noon
      {{2007, 8, 12}, At(2007, 8, 2), 10},     // exactly midnight
      {{2007, 8, 12}, At(2007, 8, 2, 0, 0, 0, 1), 9},
      {{2007, 8, 3}, At(2007, 8, 2), 1},  // tomorrow, at midnight
      {{2007, 8, 3}, At(2007, 8, 2, 0, 0, 0, 1), 0},
      {{2007, 8, 3}, At(2007, 8, 2, 23, 59, 59, 999), 0},
      {{2007, 8, 2}, At(2007, 8, 2), 0},  // today
      {{2007, 8, 2}, At(2007, 8, 2, 12), 0},
      {{1983, 8, 19}, At(2007, 8, 2, 12), 0},  // the past
      {{2008, 3, 1}, At(2008, 2, 28), 2},
      {{2100, 3, 1}, At(2100, 2, 28), 1},
      {{9999, 12, 31}, At(1, 1, 1), 3652058},  // the longest count
      {{9999, 12, 31}, At(1, 1, 1, 0, 0, 0, 1), 3652057},
      {{1, 1, 1}, At(9999, 12, 31), 0},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(vxq::DaysUntil(c.date, c.now), *c.expected) << Show(c.date) << " at " << Show(c.now);
  }
}

// A calendar of its own for the oracle, which knows nothing but the length
// of each month and how to step one day forward; every day of the years 1
// to 9999 gets its position in that walk.
class SteppedCalendar {
 public:
  SteppedCalendar() : position_(10000 * 13 * 32, -1) {
    CivilDate d{1, 1, 1};
    for (std::int32_t n = 0;; ++n, d = Next(d)) {
      position_[Index(d)] = n;
      dates_.push_back(d);
      if (d.year == 9999 && d.month == 12 && d.day == 31) break;
    }
  }

  static int MonthLength(int year, int month) {
    switch (month) {
      case 4:
      case 6:
      case 9:
      case 11: return 30;
      case 2: return year % 4 != 0 ? 28 : year % 100 != 0 ? 29 : year % 400 != 0 ? 28 : 29;
      default: return 31;
    }
  }

  static CivilDate Next(const CivilDate& d) {
    if (d.day < MonthLength(d.year, d.month)) return {d.year, d.month, d.day + 1};
    if (d.month < 12) return {d.year, d.month + 1, 1};
    return {d.year + 1, 1, 1};
  }

  std::int32_t Position(const CivilDate& d) const { return position_[Index(d)]; }
  const std::vector<CivilDate>& Dates() const { return dates_; }

 private:
  static std::size_t Index(const CivilDate& d) {
    return static_cast<std::size_t>((d.year * 13 + d.month) * 32 + d.day);
  }
  std::vector<std::int32_t> position_;
  std::vector<CivilDate> dates_;
};

const SteppedCalendar& Calendar() {
  static const SteppedCalendar calendar;
  return calendar;
}

bool AtMidnight(const LocalTime& now) {
  return now.hour == 0 && now.minute == 0 && now.second == 0 && now.millisecond == 0;
}

// Whole days from `now` to 00:00 of a day `ahead` calendar days after
// today (at least 0): all of them at midnight, one fewer once the day has
// begun, none when the day is today.
std::int32_t WholeDaysAhead(std::int32_t ahead, const LocalTime& now) {
  if (ahead <= 0) return 0;
  return AtMidnight(now) ? ahead : ahead - 1;
}

std::int32_t OracleDaysLived(const CivilDate& date, const LocalTime& now) {
  const std::int32_t lived = Calendar().Position(now.date) - Calendar().Position(date);
  return lived > 0 ? lived : 0;
}

std::int32_t OracleDaysUntil(const CivilDate& date, const LocalTime& now) {
  return WholeDaysAhead(Calendar().Position(date) - Calendar().Position(now.date), now);
}

// Walks forward from today to the first day with the date's month and day.
// When the walk has stood in the date's month before its day and then leaves
// the month without meeting the day (29 February in a common year), there is
// no anniversary; nor when the walk runs past 31 December 9999.
std::optional<std::int32_t> OracleDaysToAnniversary(const CivilDate& date, const LocalTime& now) {
  CivilDate d = now.date;
  bool inMonth = false;
  for (std::int32_t ahead = 0;; ++ahead, d = SteppedCalendar::Next(d)) {
    if (d.year > 9999) return std::nullopt;
    if (d.month == date.month && d.day == date.day) return WholeDaysAhead(ahead, now);
    if (d.month == date.month && d.day < date.day) inMonth = true;
    if (inMonth && d.month != date.month) return std::nullopt;
  }
}

// A deterministic stream of numbers (splitmix64).
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// The sample: dates anywhere in the calendar, a share of them 29 February;
// clock readings anywhere, near the date (within a few days or a year and a
// bit, where the anniversary and the midnight rule matter) or in the last
// years of the calendar; times at midnight, one millisecond after it, one
// millisecond before the next, or anywhere in the day.
TEST(DayCounts, AgreeWithASteppedCalendarOverALargeSample) {
  const std::vector<CivilDate>& dates = Calendar().Dates();
  const int dayCount = static_cast<int>(dates.size());
  Numbers numbers(20070802);
  int failures = 0;
  for (int i = 0; i < 200'000 && failures < 10; ++i) {
    CivilDate date = dates[static_cast<std::size_t>(numbers.Below(dayCount))];
    if (numbers.Below(8) == 0) {
      do date.year = 1 + numbers.Below(9999);
      while (SteppedCalendar::MonthLength(date.year, 2) != 29);
      date.month = 2, date.day = 29;
    }
    const int position = Calendar().Position(date);
    int nowPosition = 0;
    switch (numbers.Below(4)) {
      case 0: nowPosition = numbers.Below(dayCount); break;
      case 1: nowPosition = position + numbers.Below(9) - 4; break;
      case 2: nowPosition = position + numbers.Below(2 * 800 + 1) - 800; break;
      case 3: nowPosition = dayCount - 1 - numbers.Below(800); break;
    }
    nowPosition = std::clamp(nowPosition, 0, dayCount - 1);
    LocalTime now{dates[static_cast<std::size_t>(nowPosition)], 0, 0, 0, 0};
    switch (numbers.Below(4)) {
      case 0: break;
      case 1: now.millisecond = 1; break;
      case 2: now.hour = 23, now.minute = 59, now.second = 59, now.millisecond = 999; break;
      case 3:
        now.hour = numbers.Below(24), now.minute = numbers.Below(60);
        now.second = numbers.Below(60), now.millisecond = numbers.Below(1000);
        break;
    }

    const std::int32_t lived = vxq::DaysLived(date, now);
    const std::int32_t until = vxq::DaysUntil(date, now);
    const std::optional<std::int32_t> anniversary = vxq::DaysToAnniversary(date, now);
    const std::optional<std::int32_t> expectedAnniversary = OracleDaysToAnniversary(date, now);
    if (lived != OracleDaysLived(date, now) || until != OracleDaysUntil(date, now) ||
        anniversary != expectedAnniversary) {
      ++failures;
      ADD_FAILURE() << Show(date) << " at " << Show(now) << ": lived " << lived << " ("
                    << OracleDaysLived(date, now) << "), until " << until << " ("
                    << OracleDaysUntil(date, now) << "), anniversary "
                    << (anniversary ? std::to_string(*anniversary) : "fails") << " ("
                    << (expectedAnniversary ? std::to_string(*expectedAnniversary) : "fails")
                    << ")";
    }
  }
}

// ---- Day words ----

// "день", "дня", "дней" as Windows-1251 bytes.
constexpr std::string_view kOne = "\xE4\xE5\xED\xFC";
constexpr std::string_view kFew = "\xE4\xED\xFF";
constexpr std::string_view kMany = "\xE4\xED\xE5\xE9";

TEST(DayWord, NamedCounts) {
  struct Case {
    std::int32_t count;
    std::string_view word;
  };
  const Case cases[] = {
      {0, kMany},    {1, kOne},     {2, kFew},    {3, kFew},        {4, kFew},    {5, kMany},
      {10, kMany},   {11, kMany},   {12, kMany},  {14, kMany},      {15, kMany},  {20, kMany},
      {21, kOne},    {22, kFew},    {25, kMany},  {100, kMany},     {101, kOne},  {104, kFew},
      {111, kMany},  {112, kMany},  {114, kMany}, {121, kOne},      {1001, kOne}, {1011, kMany},
      {2013, kMany}, {8749, kMany}, {42, kFew},   {3652058, kMany},
  };
  for (const Case& c : cases) EXPECT_EQ(vxq::DayWord(c.count), c.word) << c.count;
}

// The form by the last two digits of a count, one row per tens digit:
// 1 one, 2 few, 5 many.
constexpr char kFormByLastTwoDigits[10][11] = {
    "5122255555",  // 00-09
    "5555555555",  // 10-19
    "5122255555",  // 20-29
    "5122255555",  // 30-39
    "5122255555",  // 40-49
    "5122255555",  // 50-59
    "5122255555",  // 60-69
    "5122255555",  // 70-79
    "5122255555",  // 80-89
    "5122255555",  // 90-99
};

// Every count there can be: 0 up to the days from 1 January 0001 to
// 31 December 9999, and a little more.
TEST(DayWord, EveryCountAgreesWithTheRuleOfTheLastTwoDigits) {
  int failures = 0;
  for (std::int32_t count = 0; count <= 3'700'000 && failures < 10; ++count) {
    const char form = kFormByLastTwoDigits[count / 10 % 10][count % 10];
    const std::string_view expected = form == '1' ? kOne : form == '2' ? kFew : kMany;
    if (vxq::DayWord(count) != expected) {
      ++failures;
      ADD_FAILURE() << count;
    }
  }
}

}  // namespace
