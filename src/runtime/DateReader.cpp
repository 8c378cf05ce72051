#include "DateReader.h"

namespace vxq {
namespace {

// One number as written: its value and how many digits stood for it.
struct WrittenNumber {
  int value;           // [0:9999]
  std::size_t digits;  // leading zeros included
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads a number at `pos`, advancing it. Digits are taken while the value is
// below 1000, so a fifth significant digit stays unread and the caller then
// finds it where a separator or the end must be.
std::optional<WrittenNumber> ReadNumber(std::string_view text, std::size_t& pos) noexcept {
  WrittenNumber number{0, 0};
  while (pos < text.size() && IsDigit(text[pos]) && number.value < 1000) {
    number.value = number.value * 10 + (text[pos] - '0');
    ++number.digits;
    ++pos;
  }
  if (number.digits == 0) return std::nullopt;
  return number;
}

bool ReadSeparator(std::string_view text, std::size_t& pos, char separator) noexcept {
  if (pos < text.size() && text[pos] == separator) {
    ++pos;
    return true;
  }
  return false;
}

// Places a year written with one or two digits into the 100 years from
// currentYear - 50 to currentYear + 49: the written year plus the whole
// hundreds of currentYear - 50, and one hundred more when that falls before
// the window. (For current years below 50 the hundreds are 0 and the year
// stays as written; the system's clock never shows a year before 1601.)
int WindowedYear(int written, int currentYear) noexcept {
  const int windowStart = currentYear - 50;
  int year = written + windowStart / 100 * 100;  // division truncates toward zero
  if (year < windowStart) year += 100;
  return year;
}

}  // namespace

DateOrder DateOrderOf(std::string_view shortDateFormat) noexcept {
  for (const char c : shortDateFormat) {
    switch (c) {
      case 'd':
      case 'D': return DateOrder::DayMonthYear;
      case 'm':
      case 'M': return DateOrder::MonthDayYear;
      case 'y':
      case 'Y':
      case 'e':
      case 'E': return DateOrder::YearMonthDay;
      default: break;
    }
  }
  return DateOrder::MonthDayYear;
}

char DateSeparatorOf(std::string_view dateSeparator) noexcept {
  return dateSeparator.size() == 1 ? dateSeparator[0] : '/';
}

std::optional<CivilDate> ReadDate(std::string_view text, const DateSettings& settings,
                                  int currentYear) noexcept {
  const char sep = settings.separator;
  std::size_t pos = 0;
  WrittenNumber numbers[3];
  std::size_t count = 0;

  // number, separator, number; then the end, or separator, number and at
  // most one more separator before the end.
  auto first = ReadNumber(text, pos);
  if (!first || !ReadSeparator(text, pos, sep)) return std::nullopt;
  auto second = ReadNumber(text, pos);
  if (!second) return std::nullopt;
  numbers[count++] = *first;
  numbers[count++] = *second;
  if (ReadSeparator(text, pos, sep)) {
    auto third = ReadNumber(text, pos);
    if (!third) return std::nullopt;
    numbers[count++] = *third;
    ReadSeparator(text, pos, sep);
  }
  if (pos != text.size()) return std::nullopt;

  CivilDate date{};
  if (count == 2) {
    const bool dayFirst = settings.order == DateOrder::DayMonthYear;
    date.year = currentYear;
    date.day = numbers[dayFirst ? 0 : 1].value;
    date.month = numbers[dayFirst ? 1 : 0].value;
  } else {
    WrittenNumber year{};
    switch (settings.order) {
      case DateOrder::DayMonthYear:
        date.day = numbers[0].value, date.month = numbers[1].value, year = numbers[2];
        break;
      case DateOrder::MonthDayYear:
        date.month = numbers[0].value, date.day = numbers[1].value, year = numbers[2];
        break;
      case DateOrder::YearMonthDay:
        year = numbers[0], date.month = numbers[1].value, date.day = numbers[2].value;
        break;
    }
    date.year = year.digits <= 2 ? WindowedYear(year.value, currentYear) : year.value;
  }
  if (!IsValidDate(date)) return std::nullopt;
  return date;
}

}  // namespace vxq
