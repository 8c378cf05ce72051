// What one evaluation of a macro's parameters costs (EvaluateMacro), beside
// a yardstick that does the same work in one pass written for speed alone
// (Yardstick.h): same texts, same clock reading (2 August 2007 at noon),
// same Russian settings (dd.MM.yyyy, "."), same loop around both.
//
// Before it times anything, the program checks on a large table of texts,
// clocks and settings that the yardstick answers or refuses exactly as the
// plug-in does, and prints no figure when they differ anywhere.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CommProc/CommProc.h"
#include "CoreTestSupport.h"
#include "MacroRows.h"
#include "Yardstick.h"
#include "runtime/DateReader.h"
#include "vxqaevum/Macro.h"

namespace {

using vxq::DateOrder;
using vxq::DateSettings;
using vxq::LocalTime;
using vxqtest::AsciiLowerCase;

using vxq::bench::kNow;
using vxq::bench::kRows;
using vxq::bench::kRussian;
using vxq::bench::Row;

// ---- Agreement ----

struct Checker {
  // Shared by all sweeps of SameAnswers, so one pair of totals decides the verdict. A text is
  // counted on entry to Check, before the size test.
  std::size_t texts = 0, differences = 0;

  // `today` must be the TodayOf result for the same `now` and `settings`: the plug-in is handed
  // the raw clock and settings, the yardstick only what was worked out from them beforehand. A
  // pair that does not belong together would show up as differences.
  void Check(std::string_view text, const DateSettings& settings, const LocalTime& now,
             const vxq::bench::Today& today) {
    ++texts;
    char buffer[256];
    // The copy below has no other bound. The texts built in this file stay far under 256 bytes.
    if (text.size() > sizeof buffer) return;
    std::memcpy(buffer, text.data(), text.size());
    vxq::MacroAnswer answer;
    // The plug-in gets a writable copy and the yardstick the original, so whatever the first call
    // does to its bytes can reach neither the second call nor the message below.
    const bool answered =
        vxq::EvaluateMacro(buffer, text.size(), settings, now, AsciiLowerCase, answer);
    // The yardstick stores whole 8-byte words: one for the digits, then one for the day word after
    // at most 7 digits, so it may touch 15 bytes even when the answer is shorter.
    char out[24];
    const int length = vxq::bench::EvaluateYardstick(text.data(), text.size(), today, out);
    // Agreement means both refuse, or both answer with the same bytes. The sign of `length` is
    // tested before the cast, since a refusal's -1 would become a huge view length.
    const bool same =
        answered ? length >= 0 && std::string_view(out, static_cast<std::size_t>(length)) ==
                                      std::string_view(answer.text, answer.length)
                 : length < 0;
    if (same) return;
    // Only the first ten differences are printed, but counting goes on, so the closing total is
    // complete.
    if (++differences <= 10) {
      std::fprintf(stderr,
                   "differs: \"%.*s\" at %04d-%02d-%02d %02d:%02d:%02d.%03d, separator '%c': "
                   "plug-in %s \"%s\", yardstick %s \"%s\"\n",
                   static_cast<int>(text.size()), text.data(), now.date.year, now.date.month,
                   now.date.day, now.hour, now.minute, now.second, now.millisecond,
                   settings.separator, answered ? "answers" : "refuses",
                   answered ? answer.text : "", length >= 0 ? "answers" : "refuses",
                   length >= 0 ? out : "");
    }
  }
};

// The date `d`.`m`.`y` written in the forms the reader knows and some it
// does not, in the order of `settings`, with separator `s`.
void DateForms(int y, int m, int d, const DateSettings& settings, std::vector<std::string>& out) {
  const std::string s(1, settings.separator);
  const std::string dd = std::to_string(d), mm = std::to_string(m);
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  auto ordered = [&](const std::string& day, const std::string& month, const std::string& year) {
    switch (settings.order) {
      case DateOrder::DayMonthYear: return day + s + month + s + year;
      case DateOrder::MonthDayYear: return month + s + day + s + year;
      case DateOrder::YearMonthDay: return year + s + month + s + day;
    }
    // Each enumerator returns above; this gives any other value of `order` a defined result.
    return std::string();
  };
  const std::string year = std::to_string(y);
  out.push_back(ordered(two(d), two(m), year));
  out.push_back(ordered(dd, mm, year));
  // Two digits put the year through the window: 1983 is written "83", and the reader picks the
  // century from the clock.
  out.push_back(ordered(two(d), two(m), two(y % 100)));
  out.push_back(ordered(dd, mm, std::to_string(y % 10)));
  // Three digits are taken literally, without the window: 1983 gives "083", the year 83, and 2100
  // gives "000", the year 0, which is refused.
  out.push_back(ordered(two(d), two(m), "0" + two(y % 100)));
  // Leading zeros do not count towards the four significant digits, so "0001983" still reads as
  // 1983.
  out.push_back(ordered(two(d), two(m), "000" + year));
  out.push_back(ordered(two(d), two(m), year) + s);
  // Spaces inside a number as well as around it: 19 August 1983 becomes " 19.08 .1 983" in the
  // Russian settings. For the year 1, substr(1) is the empty string, which is allowed.
  out.push_back(ordered(" " + two(d), two(m) + " ", year.substr(0, 1) + " " + year.substr(1)));
  out.push_back(settings.order == DateOrder::DayMonthYear ? dd + s + mm : mm + s + dd);
  // A separator after the second number promises a third, so "19.08." is refused, whereas the
  // closing separator after a full date is accepted.
  out.push_back(settings.order == DateOrder::DayMonthYear ? two(d) + s + two(m) + s
                                                          : two(m) + s + two(d) + s);
}

// Accepted and refused spellings mixed: " left ex " reads as "leftex" because spaces are skipped,
// "days#tail" ends at its "#", and "daysleftx" has a ninth letter, one more than the longest
// command.
constexpr std::string_view kCommands[] = {
    "days",      "daysleft", "left", "leftex",    "DAYS", "DaysLeft", "lEfT",  " left ex ",
    "days#tail", "dayz",     "",     "daysleftx", "d",    "leftex#",  "left\t"};

bool SameAnswers() {
  // Some separators clash with bytes that already have a meaning: the space is otherwise skipped
  // and "#" otherwise ends the date. '\xE4' is negative where char is signed, so it catches a
  // comparison made without going through unsigned char.
  const DateSettings settings[] = {kRussian,
                                   {'/', DateOrder::MonthDayYear},
                                   {'-', DateOrder::YearMonthDay},
                                   {'\xE4', DateOrder::DayMonthYear},
                                   {' ', DateOrder::DayMonthYear},
                                   {'#', DateOrder::MonthDayYear},
                                   {'0', DateOrder::YearMonthDay}};  // a digit: nothing is read
  // On 31 December 9999 an anniversary that has passed would next fall in the year 10000, beyond
  // the supported range; 29 February 2000 makes today itself a leap day.
  const LocalTime clocks[] = {kNow,
                              {{2000, 2, 29}, 0, 0, 0, 0},
                              {{9999, 12, 31}, 23, 59, 59, 999},
                              {{9999, 12, 31}, 0, 0, 0, 0},
                              {{1601, 1, 1}, 0, 0, 0, 1},
                              {{2024, 12, 31}, 23, 59, 59, 999},
                              {{2049, 6, 15}, 0, 0, 0, 0}};
  // 1900 and 2100 are divisible by 4 yet not leap years, while 2000 is one; 1 and 9999 are the
  // ends of the accepted range.
  const int years[] = {1, 99, 1900, 1983, 1984, 2000, 2007, 2024, 2100, 9999};
  Checker checker;
  std::vector<std::string> forms;

  // Every count's day word, through "left" from day 1 of the years 1.
  {
    const LocalTime epoch{{1, 1, 1}, 0, 0, 0, 0};
    // Computed once per clock and setting, as it does not depend on the text; this sweep alone
    // checks over 3.6 million of them.
    const vxq::bench::Today today = vxq::bench::TodayOf(epoch, kRussian);
    for (int y = 1; y <= 9999; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= vxq::DaysInMonth(y, m); ++d) {
          const std::string text = std::to_string(d) + "." + std::to_string(m) + "." +
                                   std::string(y < 1000 ? 1 : 0, '0') + std::to_string(y) +
                                   "#leftex";
          checker.Check(text, kRussian, epoch, today);
        }
      }
    }
  }
  // The grid multiplies out to 7 settings, 7 clocks, 10 years, 14 months, 33 days, 10 forms and 15
  // commands, about 34 million texts, so one more entry in any table lengthens each start
  // noticeably.
  for (const DateSettings& setting : settings) {
    for (const LocalTime& now : clocks) {
      const vxq::bench::Today today = vxq::bench::TodayOf(now, setting);
      for (const int y : years) {
        // Months 0 and 13 and days 0 and 32 lie just outside the ranges, and days such as 31 April
        // fall between, so refusals are compared as well as answers.
        for (int m = 0; m <= 13; ++m) {
          for (int d = 0; d <= 32; ++d) {
            // DateForms appends, so the previous date's forms must go first; clearing keeps the
            // vector's storage for reuse.
            forms.clear();
            DateForms(y, m, d, setting, forms);
            for (const std::string& form : forms) {
              for (const std::string_view command : kCommands) {
                checker.Check(form + "#" + std::string(command), setting, now, today);
              }
            }
          }
        }
      }
      // Mutations of canonical texts: each byte replaced, dropped or doubled,
      // a byte put before each and after the last. Among them: leading zeros
      // beyond four digits, the longest command closed by "#", spaces
      // everywhere, a run of ten digits.
      const std::string canonical[] = {"19.08.1983#days",        "29.02.1984#daysleft",
                                       "01/02/2030#left",        "2030-02-01#leftex",
                                       "19.08.83.#DAYS#x",       "1.1#days",
                                       "0000019.08.1983#days",   "19.08.01983#DaysLeft#",
                                       "19 .08. 1983 # Left Ex", "2030010019#left"};
      // The zero byte is an ordinary byte here, because both evaluators are given a length and the
      // strings carry theirs.
      const char replacements[] = {'0', '1', '9', '.', '/',  '-',    '#',
                                   ' ', 'a', 'A', '!', '\t', '\xE4', '\0'};
      for (const std::string& text : canonical) {
        checker.Check(text, setting, now, today);
        for (std::size_t i = 0; i < text.size(); ++i) {
          for (const char r : replacements) {
            std::string changed = text;
            changed[i] = r;
            checker.Check(changed, setting, now, today);
            changed = text;
            changed.insert(i, 1, r);
            checker.Check(changed, setting, now, today);
          }
          checker.Check(text.substr(0, i) + text.substr(i + 1), setting, now, today);
          // The two pieces overlap in byte i, which doubles it: for i = 0, "19.08" becomes
          // "119.08".
          checker.Check(text.substr(0, i + 1) + text.substr(i), setting, now, today);
        }
        for (const char r : replacements) checker.Check(text + r, setting, now, today);
      }
    }
  }
  std::fprintf(stderr, "agreement: %zu texts, %zu differences\n", checker.texts,
               checker.differences);
  return checker.differences == 0;
}

// ---- The benchmarks ----

void Evaluate(benchmark::State& state, std::string_view params) {
  // The copy in the loop is unchecked, so a row in kRows must not exceed 64 bytes.
  char buffer[64];
  vxq::MacroAnswer answer;
  for (auto _ : state) {
    // Refilled each time because EvaluateMacro receives the buffer as writable; each iteration
    // must start from the same text.
    std::memcpy(buffer, params.data(), params.size());
    // Makes the compiler treat the buffer as used and possibly changed, so it cannot evaluate the
    // constant text once and reuse the answer.
    benchmark::DoNotOptimize(buffer);
    const bool answered =
        vxq::EvaluateMacro(buffer, params.size(), kRussian, kNow, AsciiLowerCase, answer);
    benchmark::DoNotOptimize(answered);
    benchmark::DoNotOptimize(answer);
  }
}

// The same loop; the clock's and the settings' part computed once, outside.
void Yardstick(benchmark::State& state, std::string_view params) {
  char buffer[64];
  char out[24];
  const vxq::bench::Today today = vxq::bench::TodayOf(kNow, kRussian);
  for (auto _ : state) {
    // The yardstick only reads its text, but the copy stays so that both loops carry the same
    // cost.
    std::memcpy(buffer, params.data(), params.size());
    benchmark::DoNotOptimize(buffer);
    const int length = vxq::bench::EvaluateYardstick(buffer, params.size(), today, out);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the benchmark flags are parsed, so no flag, not even a filter, skips the agreement
  // check.
  if (!SameAnswers()) {
    std::fprintf(stderr, "the yardstick and the plug-in differ: no figures\n");
    return 1;
  }
  for (const Row& row : kRows) {
    // Registered in pairs under the row's name, such as "Evaluate/days" and "Yardstick/days", so
    // the two figures to compare stand together.
    benchmark::RegisterBenchmark((std::string("Evaluate/") + row.name).c_str(), Evaluate,
                                 row.params);
    benchmark::RegisterBenchmark((std::string("Yardstick/") + row.name).c_str(), Yardstick,
                                 row.params);
  }
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; whatever remains is reported and ends the
  // run before any timing.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
