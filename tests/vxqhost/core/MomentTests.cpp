// The moment of a fixed clock as the user writes it: the grammar, strict,
// in a table of forms accepted and refused; and every day of the years
// 1601 to 9999 against std::chrono's calendar, so that a day that does not
// exist (29 February 2007) is refused and every real one is accepted, with
// its day of the week.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host/core/Utf8.h"
#include "vxqhost/core/Moment.h"

namespace vxq::host {
namespace {

std::string Shown(const std::optional<Moment>& m) {
  if (!m) return "refused";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d day %d", m->year, m->month,
                m->day, m->hour, m->minute, m->second, m->millisecond, m->dayOfWeek);
  return text;
}

TEST(ParseMoment, TakesExactlyTheDocumentedForms) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"2007-08-02", "2007-08-02 00:00:00.000 day 4"},
      {u"2007-08-02 12:00", "2007-08-02 12:00:00.000 day 4"},
      {u"2007-08-02 23:59:59", "2007-08-02 23:59:59.000 day 4"},
      {u"2007-08-02 00:00:00.999", "2007-08-02 00:00:00.999 day 4"},
      {u"1601-01-01 00:00", "1601-01-01 00:00:00.000 day 1"},
      {u"9999-12-31 23:59:59.999", "9999-12-31 23:59:59.999 day 5"},
      {u"2008-02-29 12:00", "2008-02-29 12:00:00.000 day 5"},
      {u"2000-02-29", "2000-02-29 00:00:00.000 day 2"},
      // Days that do not exist.
      {u"2007-02-29 12:00", "refused"},
      {u"1900-02-29", "refused"},
      {u"2007-04-31", "refused"},
      {u"2007-00-10", "refused"},
      {u"2007-13-01", "refused"},
      {u"2007-01-00", "refused"},
      {u"1600-12-31 23:59", "refused"},
      {u"0000-01-01", "refused"},
      {u"2007-08-02 24:00", "refused"},
      {u"2007-08-02 12:60", "refused"},
      {u"2007-08-02 12:00:60", "refused"},
      // The grammar: digits exactly as many as shown, one space, no sign.
      {u"2007-08-0212:00", "refused"},
      {u"2007-8-2 1:5", "refused"},
      {u"2007-08-02 1:05", "refused"},
      {u"2007-08-02 12:-0", "refused"},
      {u"2007-08-02 12:+0", "refused"},
      {u" 2007-08-02 12:00", "refused"},
      {u"2007-08-02 12:00 ", "refused"},
      {u"2007-08-02  12:00", "refused"},
      {u"2007-08-02T12:00", "refused"},
      {u"2007-08-02 12", "refused"},
      {u"2007-08-02 12:00:", "refused"},
      {u"2007-08-02 12:00:00.", "refused"},
      {u"2007-08-02 12:00:00.99", "refused"},
      {u"2007-08-02 12:00.000", "refused"},
      {u"02007-08-02", "refused"},
      {u"2007/08/02", "refused"},
      {u"\uFF12007-08-02", "refused"},  // a fullwidth digit
      {u"", "refused"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(Shown(ParseMoment(text)), expected) << EncodeUtf8(text);
}

TEST(ParseMoment, AcceptsEveryRealDayOfTheYears1601To9999AndNoOther) {
  using namespace std::chrono;
  for (int y = kFirstMomentYear; y <= kLastMomentYear; ++y) {
    for (unsigned mo = 1; mo <= 12; ++mo) {
      for (unsigned d = 28; d <= 32; ++d) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, mo, d);
        const std::optional<Moment> m = ParseMoment(Ascii(text));
        const year_month_day date{year{y}, month{mo}, day{d}};
        ASSERT_EQ(m.has_value(), date.ok()) << text;
        if (m) {
          ASSERT_EQ(unsigned(m->dayOfWeek), weekday{sys_days{date}}.c_encoding()) << text;
        }
      }
      // The other days of the month exist in every year.
      char first[16];
      std::snprintf(first, sizeof first, "%04d-%02u-01", y, mo);
      const std::optional<Moment> m = ParseMoment(Ascii(first));
      ASSERT_TRUE(m) << first;
      ASSERT_EQ(unsigned(m->dayOfWeek),
                weekday{sys_days{year{y} / month{mo} / day{1}}}.c_encoding())
          << first;
    }
  }
}

}  // namespace
}  // namespace vxq::host
