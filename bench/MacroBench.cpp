// What one evaluation of a macro's parameters costs, beside two yardsticks:
//
//   Floor     what no evaluation can skip: copying the parameter text into a
//             buffer of its own and writing an answer of the same length;
//   CLibrary  what a programmer would write by hand with the C library:
//             strptime, timegm and a subtraction of seconds, the command
//             compared after lower-casing, the answer printed with snprintf.
//
// Two steps of the evaluation are also timed alone (StripDatePart,
// ReadDatePart).
//
// Every variant gets the same texts, the same fixed clock reading (2 August
// 2007 at noon) and the Russian settings (dd.MM.yyyy, "."), and before timing
// the hand-written one is checked to give the same answers as the plug-in.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "CommProc/CommProc.h"
#include "CoreTestSupport.h"
#include "runtime/DateReader.h"
#include "vxqaevum/Macro.h"

namespace {

constexpr vxq::DateSettings kRussian{'.', vxq::DateOrder::DayMonthYear};
constexpr vxq::LocalTime kNow{{2007, 8, 2}, 12, 0, 0, 0};

using vxqtest::AsciiLowerCase;

std::optional<std::string> Plugin(std::string_view params) {
  char buffer[64];
  std::memcpy(buffer, params.data(), params.size());
  vxq::MacroAnswer answer;
  if (!vxq::EvaluateMacro(buffer, params.size(), kRussian, kNow, AsciiLowerCase, answer)) {
    return std::nullopt;
  }
  return std::string(answer.text, answer.length);
}

// ---- The C library by hand ----

const char* RussianDayWord(long count) {
  if (count % 100 >= 11 && count % 100 <= 14) return "\xE4\xED\xE5\xE9";  // "дней"
  switch (count % 10) {
    case 1: return "\xE4\xE5\xED\xFC";  // "день"
    case 2:
    case 3:
    case 4: return "\xE4\xED\xFF";  // "дня"
    default: return "\xE4\xED\xE5\xE9";
  }
}

// Seconds of 00:00 UTC of a date, or -1 when timegm had to move it (31.02).
time_t MidnightOf(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  const time_t t = timegm(&tm);
  if (tm.tm_mday != day || tm.tm_mon != month - 1) return -1;
  return t;
}

// Writes the answer to `out` (at least 24 bytes); false when refused.
bool CLibrary(const char* params, std::size_t length, char* out) {
  char buffer[64];
  std::memcpy(buffer, params, length);
  buffer[length] = '\0';
  char* command = std::strchr(buffer, '#');
  if (!command) return false;
  *command++ = '\0';
  if (char* end = std::strchr(command, '#')) *end = '\0';
  for (char* c = command; *c; ++c) *c = static_cast<char>(std::tolower(*c));

  std::tm date{};
  const char* rest = strptime(buffer, "%d.%m.%Y", &date);
  if (!rest || *rest != '\0') return false;
  const int year = date.tm_year + 1900, month = date.tm_mon + 1, day = date.tm_mday;
  const time_t start = MidnightOf(year, month, day);
  if (start == -1) return false;

  std::tm clock{};
  clock.tm_year = kNow.date.year - 1900;
  clock.tm_mon = kNow.date.month - 1;
  clock.tm_mday = kNow.date.day;
  clock.tm_hour = kNow.hour;
  const time_t now = timegm(&clock);
  const time_t today = now - now % 86400;

  long count;
  bool withWord = true;
  if (std::strcmp(command, "days") == 0) {
    count = start > today ? 0 : static_cast<long>((today - start) / 86400);
  } else if (std::strcmp(command, "daysleft") == 0) {
    const bool passed =
        clock.tm_mon + 1 > month || (clock.tm_mon + 1 == month && clock.tm_mday > day);
    const time_t next = MidnightOf(clock.tm_year + 1900 + (passed ? 1 : 0), month, day);
    if (next == -1) return false;
    count = static_cast<long>((next > now ? next - now : now - next) / 86400);
  } else if (std::strcmp(command, "left") == 0 || std::strcmp(command, "leftex") == 0) {
    count = now >= start ? 0 : static_cast<long>((start - now) / 86400);
    withWord = command[4] == 'e';
  } else {
    return false;
  }
  if (withWord) {
    std::snprintf(out, 24, "%ld %s", count, RussianDayWord(count));
  } else {
    std::snprintf(out, 24, "%ld", count);
  }
  return true;
}

// ---- The benchmarks ----

void Evaluate(benchmark::State& state, std::string_view params) {
  char buffer[64];
  vxq::MacroAnswer answer;
  for (auto _ : state) {
    std::memcpy(buffer, params.data(), params.size());
    benchmark::DoNotOptimize(buffer);
    const bool answered =
        vxq::EvaluateMacro(buffer, params.size(), kRussian, kNow, AsciiLowerCase, answer);
    benchmark::DoNotOptimize(answered);
    benchmark::DoNotOptimize(answer);
  }
}

void Floor(benchmark::State& state, std::string_view params) {
  static constexpr std::string_view kAnswer = "8749 \xE4\xED\xE5\xE9";  // "8749 дней"
  char buffer[64];
  vxq::MacroAnswer answer;
  for (auto _ : state) {
    std::memcpy(buffer, params.data(), params.size());
    benchmark::DoNotOptimize(buffer);
    std::memcpy(answer.text, kAnswer.data(), kAnswer.size() + 1);
    answer.length = kAnswer.size();
    benchmark::DoNotOptimize(answer);
  }
}

void CLibraryByHand(benchmark::State& state, std::string_view params) {
  char out[24];
  for (auto _ : state) {
    const bool answered = CLibrary(params.data(), params.size(), out);
    benchmark::DoNotOptimize(answered);
    benchmark::DoNotOptimize(out);
  }
}

// Two steps alone, to show where an evaluation's time goes: removing the
// spaces from the date part, and reading it.
void StripDatePart(benchmark::State& state) {
  constexpr std::string_view kDatePart = "19.08.1983";
  char buffer[16];
  for (auto _ : state) {
    std::memcpy(buffer, kDatePart.data(), kDatePart.size());
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(vxq::StripChars({buffer, kDatePart.size()}, " ", buffer));
  }
}
BENCHMARK(StripDatePart);

void ReadDatePart(benchmark::State& state) {
  std::string_view text = "19.08.1983";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(vxq::ReadDate(text, kRussian, kNow.date.year));
  }
}
BENCHMARK(ReadDatePart);

constexpr std::string_view kTexts[] = {
    "19.08.1983#days",      // answers "8749 дней"
    "29.02.1984#daysleft",  // answers "210 дней"
    "31.02.2000#days",      // refused: no such date
    "19-08-1983#days",      // refused at the first separator
};

// The hand-written evaluation must answer as the plug-in does, or its
// figures mean nothing.
bool SameAnswers() {
  for (const std::string_view text : kTexts) {
    char out[24];
    const std::optional<std::string> byHand =
        CLibrary(text.data(), text.size(), out) ? std::optional<std::string>(out) : std::nullopt;
    if (byHand != Plugin(text)) {
      std::fprintf(stderr, "the C library version answers \"%.*s\" differently\n",
                   static_cast<int>(text.size()), text.data());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!SameAnswers()) return 1;
  const char* names[] = {"days", "daysleft", "refused_date", "refused_separator"};
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const std::string_view text = kTexts[i];
    benchmark::RegisterBenchmark((std::string("Evaluate/") + names[i]).c_str(), Evaluate, text);
    benchmark::RegisterBenchmark((std::string("Floor/") + names[i]).c_str(), Floor, text);
    benchmark::RegisterBenchmark((std::string("CLibrary/") + names[i]).c_str(), CLibraryByHand,
                                 text);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
