// A libFuzzer target over the whole evaluation of a macro's parameters:
// cutting, stripping, reading the date, lower-casing and matching the
// command, the count and the answer, with the clock reading and the locale's
// date settings drawn from the input as well.
//
// The input is read as four parts, so that seeds stay readable:
//
//   short date format  "\n"  date separator  "\n"  clock  "\n"  parameters
//
// A missing part is empty. The clock is 17 characters "YYYYMMDDhhmmssfff",
// each byte taken as a digit, mapped onto a valid reading (any year, month
// and day out of range is folded into range), so every input yields a clock
// the plug-in could be given. The parameters are the rest of the input, NUL
// and line breaks included, in a buffer of exactly their size.
//
// Beyond running without a fault under ASan and UBSan, every input is held
// to these properties:
//   - an answer is decimal digits without a leading zero, optionally one
//     space and one of the three day words, and agrees with a reference
//     evaluation written here from the rules (std::chrono for the calendar);
//   - the date reader, called directly on the stripped date part and on the
//     raw parameters, agrees with a reference reader written here, and any
//     date it reads is a valid date of the years 1 to 9999;
//   - a date that reads, written back in the locale's order with a
//     four-digit year, reads back as the same date.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommProc/CommProc.h"
#include "CoreTestSupport.h"
#include "runtime/Calendar.h"
#include "runtime/DateReader.h"
#include "vxqaevum/Macro.h"

namespace {

using namespace std::chrono;

void Require(bool holds, const char* what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

using vxqtest::AsciiLowerCase;

// Splits off the part of `input` before the next line break.
std::string_view NextLine(std::string_view& input) {
  const std::size_t at = input.find('\n');
  const std::string_view line = input.substr(0, at);
  input.remove_prefix(at == std::string_view::npos ? input.size() : at + 1);
  return line;
}

// The clock from "YYYYMMDDhhmmssfff": each byte is a digit ('0' to '9' as
// themselves, other bytes by their value), missing ones are 0.
vxq::LocalTime ClockOf(std::string_view text) {
  int digits[17] = {};
  for (std::size_t i = 0; i < 17 && i < text.size(); ++i) {
    digits[i] = (static_cast<unsigned char>(text[i]) + 2) % 10;  // '0' (48) gives 0
  }
  auto field = [&](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + digits[i];
    return value;
  };
  vxq::LocalTime now{};
  now.date.year = field(0, 4) == 0 ? 1 : field(0, 4);
  const int month = field(4, 2);
  now.date.month = month >= 1 && month <= 12 ? month : month % 12 + 1;
  const year_month_day_last monthEnd{
      year{now.date.year} / std::chrono::month{static_cast<unsigned>(now.date.month)} / last};
  const int length = static_cast<int>(static_cast<unsigned>(monthEnd.day()));
  const int day = field(6, 2);
  now.date.day = day >= 1 && day <= length ? day : day % length + 1;
  now.hour = field(8, 2) % 24;
  now.minute = field(10, 2) % 60;
  now.second = field(12, 2) % 60;
  now.millisecond = field(14, 3);
  return now;
}

// ---- Reference evaluation, from the rules, independent of the core ----

// (std::chrono::day holds only 0 to 255, hence the bound on d first.)
bool ExistsInCalendar(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31 &&
         year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}
             .ok();
}

// The date text split at the separator: two or three fields of digits
// (three may be followed by one empty field, a trailing separator), each
// of at most four significant digits.
std::optional<vxq::CivilDate> ReferenceRead(std::string_view text, char separator,
                                            vxq::DateOrder order, int currentYear) {
  // With a digit for separator no date can read: a number is ended by a
  // separator only once its value has reached 1000, which neither a day nor
  // a month can, and every form needs at least one of them so ended.
  if (separator >= '0' && separator <= '9') return std::nullopt;
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  if (fields.size() == 4 && fields[3].empty()) fields.pop_back();
  if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
  int values[3] = {};
  std::size_t written[3] = {};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    if (f.empty() || f.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view significant = f.substr(std::min(f.find_first_not_of('0'), f.size()));
    if (significant.size() > 4) return std::nullopt;
    values[i] = significant.empty() ? 0 : std::atoi(std::string(significant).c_str());
    written[i] = f.size();
  }
  int y = currentYear, m = 0, d = 0;
  std::size_t yearDigits = 4;
  if (fields.size() == 2) {
    const bool dayFirst = order == vxq::DateOrder::DayMonthYear;
    d = values[dayFirst ? 0 : 1];
    m = values[dayFirst ? 1 : 0];
  } else {
    int yi = 2;
    if (order == vxq::DateOrder::DayMonthYear) d = values[0], m = values[1];
    if (order == vxq::DateOrder::MonthDayYear) m = values[0], d = values[1];
    if (order == vxq::DateOrder::YearMonthDay) yi = 0, m = values[1], d = values[2];
    y = values[yi];
    yearDigits = written[yi];
  }
  if (yearDigits <= 2) {
    // The year of the hundred from currentYear - 50 to currentYear + 49
    // that ends in the written digits. Before the year 50 the hundred would
    // start below 0; there the written year stands as it is (the system's
    // rule divides the start by 100 truncating toward zero).
    if (currentYear >= 50) {
      const int start = currentYear - 50;
      y = start + ((y - start % 100) % 100 + 100) % 100;
    }
  }
  if (!ExistsInCalendar(y, m, d)) return std::nullopt;
  return vxq::CivilDate{y, m, d};
}

std::int64_t ChronoDays(const vxq::CivilDate& date) {
  return sys_days{year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                                 day{static_cast<unsigned>(date.day)}}}
      .time_since_epoch()
      .count();
}

std::int64_t ChronoMilliseconds(const vxq::LocalTime& now) {
  return ChronoDays(now.date) * 86'400'000 +
         ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

// The day word by the tens and the units of the count's last two digits:
// 'o' one, 'f' few, 'm' many.
constexpr char kWordByLastTwoDigits[10][11] = {
    "mofffmmmmm", "mmmmmmmmmm", "mofffmmmmm", "mofffmmmmm", "mofffmmmmm",
    "mofffmmmmm", "mofffmmmmm", "mofffmmmmm", "mofffmmmmm", "mofffmmmmm",
};

std::string ReferenceAnswer(std::int64_t count, bool withWord) {
  std::string text = std::to_string(count);
  if (!withWord) return text;
  switch (kWordByLastTwoDigits[count / 10 % 10][count % 10]) {
    case 'o': return text + " \xE4\xE5\xED\xFC";  // "день"
    case 'f': return text + " \xE4\xED\xFF";      // "дня"
    default: return text + " \xE4\xED\xE5\xE9";   // "дней"
  }
}

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

struct ReferenceResult {
  std::optional<std::string> answer;
  std::string dateText;  // the date part without its spaces
};

ReferenceResult ReferenceEvaluate(std::string_view params, char separator, vxq::DateOrder order,
                                  const vxq::LocalTime& now) {
  ReferenceResult result;
  const std::size_t first = params.find('#');
  result.dateText = WithoutSpaces(params.substr(0, first));
  const std::optional<vxq::CivilDate> date =
      ReferenceRead(result.dateText, separator, order, now.date.year);
  if (!date || first == std::string_view::npos) return result;
  std::string command =
      WithoutSpaces(params.substr(first + 1).substr(0, params.substr(first + 1).find('#')));
  AsciiLowerCase(command.data(), command.size());

  const std::int64_t today = ChronoDays(now.date) * 86'400'000;
  const std::int64_t current = ChronoMilliseconds(now);
  const std::int64_t target = ChronoDays(*date) * 86'400'000;
  constexpr std::int64_t kDay = 86'400'000;
  if (command == "days") {
    result.answer = ReferenceAnswer(target > today ? 0 : (today - target) / kDay, true);
  } else if (command == "daysleft") {
    const bool passed = std::pair{now.date.month, now.date.day} > std::pair{date->month, date->day};
    const int y = now.date.year + (passed ? 1 : 0);
    if (ExistsInCalendar(y, date->month, date->day)) {
      const std::int64_t anniversary = ChronoDays({y, date->month, date->day}) * kDay;
      result.answer = ReferenceAnswer(std::abs(anniversary - current) / kDay, true);
    }
  } else if (command == "left" || command == "leftex") {
    result.answer =
        ReferenceAnswer(current >= target ? 0 : (target - current) / kDay, command == "leftex");
  }
  return result;
}

// The date in the locale's order, day and month without leading zeros, the
// year with four digits. (Built by hand: the separator may be any byte, NUL
// included.)
std::string WrittenBack(const vxq::CivilDate& date, char sep, vxq::DateOrder order) {
  std::string year = std::to_string(date.year);
  year.insert(0, 4 - year.size(), '0');
  const std::string day = std::to_string(date.day);
  const std::string month = std::to_string(date.month);
  switch (order) {
    case vxq::DateOrder::DayMonthYear: return day + sep + month + sep + year;
    case vxq::DateOrder::MonthDayYear: return month + sep + day + sep + year;
    case vxq::DateOrder::YearMonthDay: return year + sep + month + sep + day;
  }
  return {};
}

bool Same(const vxq::CivilDate& a, const vxq::CivilDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Checks the reader on one text against the reference and the round trip.
// The plug-in's reader, its answer as an optional date.
std::optional<vxq::CivilDate> Read(std::string_view text, const vxq::DateSettings& settings,
                                   int currentYear) {
  vxq::CivilDate date;
  if (!vxq::ReadDate(text, settings, currentYear, date)) return std::nullopt;
  return date;
}

void CheckRead(std::string_view text, const vxq::DateSettings& settings, int currentYear) {
  const std::optional<vxq::CivilDate> read = Read(text, settings, currentYear);
  const std::optional<vxq::CivilDate> expected =
      ReferenceRead(text, settings.separator, settings.order, currentYear);
  Require(read.has_value() == expected.has_value(), "reader accepts as the reference", text);
  if (!read) return;
  Require(Same(*read, *expected), "reader reads the reference's date", text);
  Require(ExistsInCalendar(read->year, read->month, read->day), "a read date is valid", text);
  const std::string back = WrittenBack(*read, settings.separator, settings.order);
  const std::optional<vxq::CivilDate> again = Read(back, settings, currentYear);
  Require(again && Same(*again, *read), "a date written back reads back", back);
}

// Digits without a leading zero, then nothing or one space and a day word.
bool IsWellFormedAnswer(std::string_view answer) {
  const std::size_t digits = std::min(answer.find_first_not_of("0123456789"), answer.size());
  if (digits == 0 || (answer[0] == '0' && digits > 1)) return false;
  const std::string_view rest = answer.substr(digits);
  return rest.empty() || rest == std::string(" ") + std::string(vxq::kDayWordOne) ||
         rest == std::string(" ") + std::string(vxq::kDayWordFew) ||
         rest == std::string(" ") + std::string(vxq::kDayWordMany);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input{reinterpret_cast<const char*>(data), size};
  const std::string_view format = NextLine(input);
  const std::string_view separatorSetting = NextLine(input);
  const vxq::LocalTime now = ClockOf(NextLine(input));
  const std::string_view params = input;
  Require(vxq::IsValidLocalTime(now), "the drawn clock is valid");

  const vxq::DateSettings settings{vxq::DateSeparatorOf(separatorSetting),
                                   vxq::DateOrderOf(format)};

  // Exactly the parameters' size, so that ASan sees any read past them.
  std::vector<char> buffer(params.begin(), params.end());
  vxq::MacroAnswer answer{};
  const bool answered =
      vxq::EvaluateMacro(buffer.data(), buffer.size(), settings, now, AsciiLowerCase, answer);

  const ReferenceResult expected =
      ReferenceEvaluate(params, settings.separator, settings.order, now);
  Require(answered == expected.answer.has_value(), "answers as the reference does", params);
  if (answered) {
    Require(answer.length < sizeof answer.text && answer.text[answer.length] == '\0',
            "the answer is NUL-terminated");
    const std::string_view text{answer.text, answer.length};
    Require(IsWellFormedAnswer(text), "the answer is well formed", text);
    Require(text == *expected.answer, "the answer is the reference's", text);
  }

  CheckRead(expected.dateText, settings, now.date.year);
  CheckRead(params, settings, now.date.year);
  return 0;
}
