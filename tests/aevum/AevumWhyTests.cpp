// Why vxqaevum.vxq has no answer, by its own core's rules: every cause, the
// first that applies, under a locale of day, month and year with ".".
#include <gtest/gtest.h>

#include <string>

#include "CoreTestSupport.h"
#include "aevum/AevumWhy.h"
#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

using vxqtest::AsciiLowerCase;

// Code page 1252 as far as these cases need it: ASCII, the no-break space
// as its own byte, and U+2002 (en space) best-fitted to a space; a
// surrogate pair is one "?". Appended to `bytes`.
void To1252(std::u16string_view text, std::string& bytes) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80)
      bytes += static_cast<char>(c);
    else if (c == 0xA0)
      bytes += '\xA0';
    else if (c == 0x2002)
      bytes += ' ';
    else
      bytes += '?';
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) ++i;
  }
}

AevumSituation Russian(vxq::LocalTime now) {
  return {
      {'.', vxq::DateOrder::DayMonthYear}, now, u"dd.MM.yyyy", u"ru-RU", AsciiLowerCase, To1252};
}

constexpr vxq::LocalTime kChristmasEve2026{{2026, 12, 24}, 12, 0, 0, 0};

TEST(AevumWhy, TheFirstCauseThatApplies) {
  SetLanguage(Language::kEnglish);
  struct Row {
    const char16_t* params;
    const char* why;  // "" when the core answers
  } rows[] = {
      {u" 19.08.1983#days", ""},
      {u" 19 . 08 . 1983 # Days", ""},
      {u" 19.08.1983\u2002#days", ""},  // becomes a space, which is removed
      {u" 19.08.1983",
       "there is no \"#\" between the date and the command; write DATE#COMMAND, e.g. "
       "24.12.2026#days"},
      // A tab before a wrong command: the tab is named first.
      {u"\t19.08.1983#dayz",
       "a tab at column 14: only ordinary spaces are ignored; delete it or "
       "type a space instead"},
      {u" 19.08.1983#days\u00A0",
       "a no-break space (U+00A0) at column 30: only ordinary spaces are ignored; delete it or "
       "type a space instead"},
      {u" 19.08.1983#\u200Bdays",
       "an invisible character (U+200B) at column 26: only ordinary "
       "spaces are ignored; delete it or type a space instead"},
      // What follows a second "#" is not read at all.
      {u" 19.08.1983#days#\tanything", ""},
      {u" #days", "there is no date before \"#\"; write DATE#COMMAND, e.g. 24.12.2026#days"},
      {u" 19.08.1983##days",
       "there is no command after \"#\"; write days, daysleft, left or leftex"},
      {u" 19.08.1983#DayLeft", "unknown command \"DayLeft\"; did you mean \"daysleft\"?"},
      {u" 19.08.1983#weeks",
       "unknown command \"weeks\"; the commands are days, daysleft, left and leftex"},
      // A wrong command before a wrong date: the command is named first.
      {u" 8/19/1983#dayz", "unknown command \"dayz\"; did you mean \"days\"?"},
      {u" 8/19/1983#days",
       "\"8/19/1983\" is not a date in the short date form of ru-RU, "
       "dd.MM.yyyy with \".\"; today is 24.12.2026"},
      {u" 19.08.19831#days",
       "\"19.08.19831\" is not a date in the short date form of ru-RU, "
       "dd.MM.yyyy with \".\"; today is 24.12.2026"},
      {u" 31.02.2000#days", "31.02.2000 does not exist (February 2000 has 29 days)"},
      {u" 32.08.2000#days", "32.08.2000 does not exist (August 2000 has 31 days)"},
      {u" 31.04.2001#days", "31.04.2001 does not exist (April 2001 has 30 days)"},
      {u" 08.19.1983#days",
       "08.19.1983 is read as day 8, month 19, year 1983, and there is no month 19"},
      {u" 0.8.1983#days", "0.8.1983 is read as day 0, month 8, year 1983, and there is no day 0"},
      {u" 1.1.000#days",
       "1.1.000 is read as day 1, month 1, year 0, and there is no year 0 (years go from 1 to "
       "9999)"},
      {u" 29.02.1984#days", ""},
      {u" 29.02.1984#daysleft",
       "the next 29 February, 29.02.2028, is more than a year away; daysleft works again from "
       "01.03.2027; until then, write 28.02.1984 or 01.03.1984"},
  };
  for (const Row& row : rows) {
    const std::optional<std::u16string> why =
        WhyAevumRefused(row.params, 14, Russian(kChristmasEve2026));
    EXPECT_EQ(why ? EncodeUtf8(*why) : "", row.why) << EncodeUtf8(row.params);
  }
  // 29 February of 9996 seen on 1 March 9999: no leap year is left.
  EXPECT_EQ(EncodeUtf8(
                *WhyAevumRefused(u"29.02.9996#daysleft", 14, Russian({{9999, 3, 1}, 12, 0, 0, 0}))),
            "its next anniversary would fall in the year 10000");
}

// In a leap year after its 29 February the next one is years away, not
// "in a common year".
TEST(AevumWhy, TheNext29FebruaryNamedInALeapYear) {
  SetLanguage(Language::kEnglish);
  EXPECT_EQ(EncodeUtf8(
                *WhyAevumRefused(u"29.02.1984#daysleft", 14, Russian({{2008, 6, 1}, 12, 0, 0, 0}))),
            "the next 29 February, 29.02.2012, is more than a year away; daysleft works again "
            "from 01.03.2011; until then, write 28.02.1984 or 01.03.1984");
  SetLanguage(Language::kRussian);
  // "ближайшее 29 февраля — 29.02.2012, а это больше чем через год; daysleft
  // снова ответит с 01.03.2011, а пока пишите 28.02.1984 или 01.03.1984"
  EXPECT_EQ(*WhyAevumRefused(u"29.02.1984#daysleft", 14, Russian({{2008, 6, 1}, 12, 0, 0, 0})),
            u"\u0431\u043b\u0438\u0436\u0430\u0439\u0448\u0435\u0435 29 \u0444\u0435\u0432\u0440"
            u"\u0430\u043b\u044f \u2014 29.02.2012, \u0430 \u044d\u0442\u043e \u0431\u043e\u043b"
            u"\u044c\u0448\u0435 \u0447\u0435\u043c \u0447\u0435\u0440\u0435\u0437 \u0433\u043e"
            u"\u0434; daysleft \u0441\u043d\u043e\u0432\u0430 \u043e\u0442\u0432\u0435\u0442\u0438"
            u"\u0442 \u0441 01.03.2011, \u0430 \u043f\u043e\u043a\u0430 \u043f\u0438\u0448\u0438"
            u"\u0442\u0435 28.02.1984 \u0438\u043b\u0438 01.03.1984");
}

// Today, in the reason for a date in the wrong form, is written by the form
// it illustrates, as long as the plug-in reads it back as today.
TEST(AevumWhy, TodayWrittenByTheShortDateForm) {
  SetLanguage(Language::kEnglish);
  struct Row {
    vxq::DateSettings settings;
    const char16_t* pattern;
    const char* today;
  } rows[] = {
      {{'/', vxq::DateOrder::MonthDayYear}, u"M/d/yyyy", "8/2/2007"},
      {{'.', vxq::DateOrder::DayMonthYear}, u"d.M.yyyy", "2.8.2007"},
      {{'.', vxq::DateOrder::DayMonthYear}, u"dd.MM.yy", "02.08.07"},
      {{'-', vxq::DateOrder::YearMonthDay}, u"yyyy-MM-dd", "2007-08-02"},
      // Names of months and quoted text the plug-in does not read: its own form.
      {{'.', vxq::DateOrder::DayMonthYear}, u"d MMM yyyy", "02.08.2007"},
      {{'.', vxq::DateOrder::DayMonthYear}, u"dd.MM.yyyy' r.'", "02.08.2007"},
  };
  for (const Row& row : rows) {
    AevumSituation situation = Russian({{2007, 8, 2}, 12, 0, 0, 0});
    situation.settings = row.settings;
    situation.shortDateForm = row.pattern;
    const std::string why = EncodeUtf8(*WhyAevumRefused(u"x1#days", 14, situation));
    EXPECT_EQ(why.substr(why.rfind(' ') + 1), row.today) << EncodeUtf8(row.pattern);
  }
}

// Near the ends of the years 1 to 9999 every date a reason or note names is
// one the plug-in reads.
TEST(AevumWhy, NearTheLastYearEveryDateNamedIsReadable) {
  SetLanguage(Language::kEnglish);
  const vxq::LocalTime late{{9990, 12, 31}, 12, 0, 0, 0};
  EXPECT_EQ(EncodeUtf8(*WhyAevumRefused(u"01.01.00#left", 14, Russian(late))),
            "01.01.00 is read as day 1, month 1, year 10000, and there is no year 10000 (years go "
            "from 1 to 9999)");
  EXPECT_EQ(EncodeUtf8(*AevumNote(u"01.01.89#left", Russian(late))),
            "note: 01.01.89 is read as 01.01.9989, which is in the past, so left gives 0");
  EXPECT_EQ(EncodeUtf8(*AevumNote(u"19.08.75#days", Russian({{30, 1, 1}, 12, 0, 0, 0}))),
            "note: 19.08.75 is read as 19.08.0075, which is in the future, so days gives 0");
  // A century off that still is one: the advice stands.
  EXPECT_EQ(EncodeUtf8(*AevumNote(u"01.01.95#days", Russian(late))),
            "note: 01.01.95 is read as 01.01.9995, which is in the future, so days gives 0; to "
            "mean 9895, write the year in full: 01.01.9895");
}

TEST(AevumWhy, RussianReasonsAndAMonthFirstLocale) {
  SetLanguage(Language::kRussian);
  // "даты 31.02.2000 нет (в феврале 2000 года 29 дней)"
  EXPECT_EQ(*WhyAevumRefused(u"31.02.2000#days", 14, Russian(kChristmasEve2026)),
            u"\u0434\u0430\u0442\u044b 31.02.2000 \u043d\u0435\u0442 (\u0432 \u0444\u0435\u0432"
            u"\u0440\u0430\u043b\u0435 2000 \u0433\u043e\u0434\u0430 29 \u0434\u043d\u0435\u0439)");
  // "даты 32.08.2000 нет (в августе 2000 года 31 день)": the day word agrees.
  EXPECT_EQ(*WhyAevumRefused(u"32.08.2000#days", 14, Russian(kChristmasEve2026)),
            u"\u0434\u0430\u0442\u044b 32.08.2000 \u043d\u0435\u0442 (\u0432 \u0430\u0432\u0433"
            u"\u0443\u0441\u0442\u0435 2000 \u0433\u043e\u0434\u0430 31 \u0434\u0435\u043d\u044c)");
  SetLanguage(Language::kEnglish);
  AevumSituation american = Russian(kChristmasEve2026);
  american.settings = {'/', vxq::DateOrder::MonthDayYear};
  american.shortDateForm = u"M/d/yyyy";
  american.localeName = u"en-US";
  EXPECT_EQ(EncodeUtf8(*WhyAevumRefused(u"19.08.1983#days", 14, american)),
            "\"19.08.1983\" is not a date in the short date form of en-US, M/d/yyyy with \"/\"; "
            "today is 12/24/2026");
  EXPECT_FALSE(WhyAevumRefused(u"8/19/1983#days", 14, american));
}

// A month's length in Russian, its count and the form of the day word that
// agrees with it, whatever words are round them.
TEST(AevumWhy, AMonthsLengthInRussianWithTheDayWordThatAgrees) {
  SetLanguage(Language::kRussian);
  struct Row {
    const char16_t* params;
    const char16_t* length;
  } rows[] = {
      {u"31.04.2001#days", u" 30 \u0434\u043d\u0435\u0439"},  // "30 дней"
      {u"32.08.2000#days", u" 31 \u0434\u0435\u043d\u044c"},  // "31 день"
  };
  for (const Row& row : rows) {
    const std::u16string why = WhyAevumRefused(row.params, 14, Russian(kChristmasEve2026)).value();
    EXPECT_TRUE(why.find(row.length) != std::u16string::npos)
        << EncodeUtf8(row.params) << ": " << EncodeUtf8(why);
  }
}

TEST(AevumWhy, ANoteOnATwoDigitYearThatMakesTheAnswerZero) {
  SetLanguage(Language::kEnglish);
  const AevumSituation situation = Russian(kChristmasEve2026);
  EXPECT_EQ(EncodeUtf8(*AevumNote(u"19.08.75#days", situation)),
            "note: 19.08.75 is read as 19.08.2075, which is in the future, so days gives 0; "
            "to mean 1975, write the year in full: 19.08.1975");
  EXPECT_EQ(EncodeUtf8(*AevumNote(u"19.08.77#left", situation)),
            "note: 19.08.77 is read as 19.08.1977, which is in the past, so left gives 0; "
            "to mean 2077, write the year in full: 19.08.2077");
  for (const char16_t* quiet : {u"19.08.1975#days", u"19.08.75#leftex", u"19.08.77#days",
                                u"19.08.75#daysleft", u"19.08#days", u"19.08.75"})
    EXPECT_FALSE(AevumNote(quiet, situation)) << EncodeUtf8(quiet);
}

}  // namespace
}  // namespace vxq::host
