// The evaluation of a macro's parameters from end to end: from the
// parameter text, the locale's two date settings and a clock reading to the
// answer text, or a refusal.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CoreTestSupport.h"
#include "runtime/DateReader.h"
#include "vxqaevum/Macro.h"

namespace {

using namespace std::string_view_literals;
using vxq::LocalTime;
using vxqtest::AsciiLowerCase;
using vxqtest::At;
using vxqtest::Show;

// The day words as the core writes them, Windows-1251 bytes with the space
// before them, for answers such as "8749" MANY.
#define ONE " \xE4\xE5\xED\xFC"   // " день"
#define FEW " \xE4\xED\xFF"       // " дня"
#define MANY " \xE4\xED\xE5\xE9"  // " дней"

// The locale's settings as the system gives them: the short date format
// and the date separator.
struct Locale {
  const char* shortDateFormat;
  const char* dateSeparator;
};

constexpr Locale kRussian{"dd.MM.yyyy", "."};
constexpr Locale kUnitedStates{"M/d/yyyy", "/"};
constexpr Locale kIso{"yyyy-MM-dd", "-"};
constexpr Locale kMonthFirstDot{"MM.dd.yyyy", "."};
constexpr Locale kNone{"m/d/yy", "/"};                // what stands when the locale gives none
constexpr Locale kLongSeparator{"dd.MM.yyyy", ". "};  // two characters: the slash instead
constexpr Locale kHashSeparator{"dd.MM.yyyy", "#"};   // the date part then holds one number

// 2 August 2007 at noon, the day of the system's sample answers.
constexpr LocalTime kAugust2 = At(2007, 8, 2, 12);

// Evaluates `params` from a buffer of exactly its size, without a NUL
// behind it, so that AddressSanitizer sees any read past the text.
std::optional<std::string> Evaluate(std::string_view params, const Locale& locale,
                                    const LocalTime& now,
                                    vxq::LowerCaseFn lowerCase = AsciiLowerCase) {
  std::vector<char> buffer(params.begin(), params.end());
  const vxq::DateSettings settings{vxq::DateSeparatorOf(locale.dateSeparator),
                                   vxq::DateOrderOf(locale.shortDateFormat)};
  vxq::MacroAnswer answer;
  std::memset(&answer, '*', sizeof answer);
  if (!vxq::EvaluateMacro(buffer.data(), buffer.size(), settings, now, lowerCase, answer)) {
    return std::nullopt;
  }
  EXPECT_LT(answer.length, sizeof answer.text);
  EXPECT_EQ(answer.text[answer.length], '\0') << "the answer is NUL-terminated";
  EXPECT_EQ(std::strlen(answer.text), answer.length);
  return std::string(answer.text, answer.length);
}

struct Case {
  std::string_view params;
  Locale locale;
  LocalTime now;
  std::optional<std::string_view> expected;  // nothing: refused
};

constexpr std::optional<std::string_view> kRefused = std::nullopt;

void Check(const Case& c) {
  EXPECT_EQ(Evaluate(c.params, c.locale, c.now), c.expected)
      << "\"" << c.params << "\" under " << c.locale.shortDateFormat << " at " << Show(c.now);
}

TEST(EvaluateMacro, Answers) {
  const Case cases[] = {
      {"19.08.1983#days", kRussian, kAugust2, "8749" MANY},
      {" 19.08.1983#days", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983#DAYS", kRussian, kAugust2, "8749" MANY},
      {"19 . 08 . 1983 # Days", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983#d a y s", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983#days#anything", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983#days#", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983#days#\t#", kRussian, kAugust2, "8749" MANY},
      {"19.08.1983.#days", kRussian, kAugust2, "8749" MANY},
      {"19.08.83#days", kRussian, kAugust2, "8749" MANY},
      {"19.08.01983#days", kRussian, kAugust2, "8749" MANY},
      {"19.08.083#days", kRussian, kAugust2, "702709" MANY},  // the year 83
      {"29.02.2000#days", kRussian, kAugust2, "2711" MANY},
      {"19.08#days", kRussian, kAugust2, "0" MANY},  // this year's, still ahead
      {"8/19/1983#days", kUnitedStates, kAugust2, "8749" MANY},
      {"1983-08-19#days", kIso, kAugust2, "8749" MANY},
      {"08.19.1983#days", kMonthFirstDot, kAugust2, "8749" MANY},
      {"8/19/83#days", kNone, kAugust2, "8749" MANY},
      {"19/08/1983#days", kLongSeparator, kAugust2, "8749" MANY},
      {"01.01.0001#days", kRussian, At(9999, 12, 31, 23, 59, 59, 999), "3652058" MANY},
      // daysleft
      {"19.08.1983#daysleft", kRussian, At(2007, 7, 8), "42" FEW},
      {"19.08.1983#daysleft", kRussian, At(2007, 7, 8, 14), "41" ONE},
      {"19.08.1983#DaysLeft", kRussian, At(2007, 8, 18, 23, 59), "0" MANY},
      {"19.08.1983#daysleft", kRussian, At(2007, 8, 19, 10), "0" MANY},
      {"19.08.1983#daysleft", kRussian, At(2007, 8, 20, 10), "364" FEW},
      {"29.02.1984#daysleft", kRussian, At(2007, 3, 1), "365" MANY},
      {"29.02.1984#daysleft", kRussian, At(2008, 1, 1, 12), "58" MANY},
      // left gives the bare number, leftex the number and the word.
      {"12.08.2007#left", kRussian, kAugust2, "9"},
      {"12.08.2007#leftex", kRussian, kAugust2, "9" MANY},
      {"12.08.2007#left", kRussian, At(2007, 8, 2), "10"},  // exactly midnight
      {"12.08.2007#leftex", kRussian, At(2007, 8, 2, 0, 0, 0, 1), "9" MANY},
      {"03.08.2007#leftex", kRussian, At(2007, 8, 2), "1" ONE},
      {"03.08.2007#leftex", kRussian, At(2007, 8, 2, 0, 0, 0, 1), "0" MANY},
      {"19.08.1983#left", kRussian, kAugust2, "0"},
      {"19.08.1983#leftex", kRussian, kAugust2, "0" MANY},
      {"19.08.1983#LEFTEX", kRussian, kAugust2, "0" MANY},
      {"31.12.9999#left", kRussian, At(1, 1, 1), "3652058"},
      // The day word agrees with the count (from midnight of 1 January 2007).
      {"22.01.2007#leftex", kRussian, At(2007, 1, 1), "21" ONE},
      {"23.01.2007#leftex", kRussian, At(2007, 1, 1), "22" FEW},
      {"12.04.2007#leftex", kRussian, At(2007, 1, 1), "101" ONE},
      {"22.04.2007#leftex", kRussian, At(2007, 1, 1), "111" MANY},
      {"23.04.2007#leftex", kRussian, At(2007, 1, 1), "112" MANY},
      {"28.09.2009#leftex", kRussian, At(2007, 1, 1), "1001" ONE},
      {"08.10.2009#leftex", kRussian, At(2007, 1, 1), "1011" MANY},
      {"06.07.2012#leftex", kRussian, At(2007, 1, 1), "2013" MANY},
  };
  for (const Case& c : cases) Check(c);
}

TEST(EvaluateMacro, Refusals) {
  const Case cases[] = {
      {"", kRussian, kAugust2, kRefused},
      {"19.08.1983", kRussian, kAugust2, kRefused},  // no command
      {"19.08.1983#", kRussian, kAugust2, kRefused},
      {"19.08.1983# ", kRussian, kAugust2, kRefused},
      {"19.08.1983#day", kRussian, kAugust2, kRefused},
      {"19.08.1983#dayss", kRussian, kAugust2, kRefused},
      {"19.08.1983#daysleftx", kRussian, kAugust2, kRefused},
      {"19.08.1983##days", kRussian, kAugust2, kRefused},
      {"#days", kRussian, kAugust2, kRefused},
      {"days#19.08.1983", kRussian, kAugust2, kRefused},
      {"\t19.08.1983#days", kRussian, kAugust2, kRefused},  // only code 32 is removed
      {"19.08.1983\t#days", kRussian, kAugust2, kRefused},
      {"19.08.1983#\tdays", kRussian, kAugust2, kRefused},
      {"19.08.1983#days\n", kRussian, kAugust2, kRefused},
      {"19.08.1983\xA0#days", kRussian, kAugust2, kRefused},      // a no-break space
      {"19.08.1983#\xE4\xED\xE8", kRussian, kAugust2, kRefused},  // "дни"
      {"19.08.#days", kRussian, kAugust2, kRefused},
      {"19.08.1983..#days", kRussian, kAugust2, kRefused},
      {"19.08.19831#days", kRussian, kAugust2, kRefused},
      {"31.02.2000#days", kRussian, kAugust2, kRefused},
      {"29.02.1900#days", kRussian, kAugust2, kRefused},
      {"19-08-1983#days", kRussian, kAugust2, kRefused},
      {"19.08.1983#days", kUnitedStates, kAugust2, kRefused},
      {"19.08.1983#days", kMonthFirstDot, kAugust2, kRefused},
      {"19.08.1983#days", kLongSeparator, kAugust2, kRefused},
      {"29.02#days", kRussian, kAugust2, kRefused},  // 2007 has no 29 February
      // No anniversary: 29 February in a common year, or the year 10000.
      {"29.02.1984#daysleft", kRussian, At(2007, 1, 1), kRefused},
      {"29.02.1984#daysleft", kRussian, At(2007, 2, 28, 23, 59, 59, 999), kRefused},
      {"29.02.1984#daysleft", kRussian, At(2008, 3, 1), kRefused},
      {"19.08.1983#daysleft", kRussian, At(9999, 8, 20), kRefused},
      {"19.08.1983#days\0"sv, kRussian, kAugust2, kRefused},
      // "#" as the date separator: the date part is cut off at the first one.
      {"19#08#days", kHashSeparator, kAugust2, kRefused},
      {"19#08", kHashSeparator, kAugust2, kRefused},
  };
  for (const Case& c : cases) Check(c);
}

// The lower-casing given is applied to the command alone, after its spaces
// are removed; the matching then sees only what it left.
TEST(EvaluateMacro, LowerCasesTheStrippedCommandOnly) {
  static std::string seen;
  seen.clear();
  auto recordAndLower = [](char* text, std::size_t length) noexcept {
    seen.assign(text, length);
    AsciiLowerCase(text, length);
  };
  EXPECT_EQ(Evaluate(" 19.08.1983 # D a Y s # TAIL", kRussian, kAugust2, recordAndLower),
            "8749" MANY);
  EXPECT_EQ(seen, "DaYs");

  // A lower-casing that leaves the text alone: upper case no longer matches.
  auto identity = [](char*, std::size_t) noexcept {};
  EXPECT_EQ(Evaluate("19.08.1983#DAYS", kRussian, kAugust2, identity), std::nullopt);
  EXPECT_EQ(Evaluate("19.08.1983#days", kRussian, kAugust2, identity), "8749" MANY);
}

// The code page's lower-casing is asked for only when the command holds a
// capital or a byte above 0x7F, wherever it stands, and so never for one
// that matches as written. The bytes around 'A' and 'Z' ('@', '[') and
// 0x7F, 0x80 are the edges of that test.
TEST(EvaluateMacro, AsksForTheLowerCasingOnlyWhenItCanChangeTheCommand) {
  static int calls;
  auto counting = [](char* text, std::size_t length) noexcept {
    ++calls;
    AsciiLowerCase(text, length);
  };
  for (std::size_t length = 1; length <= 10; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'A', 'M', 'Z', '\x80', '\xC4', '\xFF'}) {
        std::string command(length, 'q');
        command[at] = byte;
        calls = 0;
        Evaluate("19.08.1983#" + command, kRussian, kAugust2, counting);
        EXPECT_EQ(calls, 1) << "'" << command << "'";
      }
      for (const char byte : {'@', '[', 'a', 'z', '0', '\x7F', '~'}) {
        std::string command(length, 'q');
        command[at] = byte;
        calls = 0;
        EXPECT_EQ(Evaluate("19.08.1983#" + command, kRussian, kAugust2, counting), kRefused);
        EXPECT_EQ(calls, 0) << "'" << command << "'";
      }
    }
  }
  calls = 0;
  EXPECT_EQ(Evaluate("19.08.1983#daysleft", kRussian, kAugust2, counting), "16" MANY);
  EXPECT_EQ(Evaluate("19.08.1983#DaysLeft", kRussian, kAugust2, counting), "16" MANY);
  EXPECT_EQ(calls, 1);
}

}  // namespace
