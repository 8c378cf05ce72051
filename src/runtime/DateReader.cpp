#include "DateReader.h"

#include <cstddef>

namespace vxq {
namespace {

// A number as the reader takes it: its value, and how many digits stood for
// it, leading zeros included.
struct Number {
  int value;
  std::size_t digits;
};

// Reads the number at `p`, moving `p` past its digits: the digits 0 to 9
// taken from the left while the value read so far is below 1000, so that
// it holds at most four significant digits (a fifth is left unread, where
// the reader then finds no separator and no end). False when no digit
// stands there.
bool ReadNumber(const char*& p, const char* end, Number& number) noexcept {
  int value = 0;
  std::size_t digits = 0;
  for (; p != end && *p >= '0' && *p <= '9' && value < 1000; ++p, ++digits) {
    value = value * 10 + (*p - '0');
  }
  number = {value, digits};
  return digits > 0;
}

// Moves `p` past the separator when one stands there.
bool ReadSeparator(const char*& p, const char* end, char separator) noexcept {
  if (p == end || *p != separator) return false;
  ++p;
  return true;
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
  // The first match returns: "yyyy-MM-dd" stops at its first y.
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
  // Two characters, as in ". ", also give '/'.
  return dateSeparator.size() == 1 ? dateSeparator[0] : '/';
}

bool ReadWrittenDate(std::string_view text, const DateSettings& settings, int currentYear,
                     WrittenDate& written) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char separator = settings.separator;

  // Numbers from the left, each but the first after the separator: two or
  // three of them, and after the third at most one more separator before
  // the end. A separator after the second number demands a third.
  Number numbers[3];
  std::size_t count = 0;
  do {
    if (!ReadNumber(p, end, numbers[count])) return false;
    ++count;
  } while (count < 3 && ReadSeparator(p, end, separator));
  if (count == 3) ReadSeparator(p, end, separator);
  if (count < 2 || p != end) return false;
  const Number& first = numbers[0];
  const Number& second = numbers[1];
  const Number& third = numbers[2];
  const bool three = count == 3;

  written = {{}, false};
  CivilDate& date = written.date;
  if (!three) {
    // The day and the month of the current year, the day first only when
    // the order puts it first.
    date.year = currentYear;
    if (settings.order == DateOrder::DayMonthYear) {
      date.day = first.value, date.month = second.value;
    } else {
      date.month = first.value, date.day = second.value;
    }
    return true;
  }
  std::size_t yearDigits = third.digits;
  switch (settings.order) {
    case DateOrder::DayMonthYear:
      date.day = first.value, date.month = second.value, date.year = third.value;
      break;
    case DateOrder::MonthDayYear:
      date.month = first.value, date.day = second.value, date.year = third.value;
      break;
    case DateOrder::YearMonthDay:
      date.year = first.value, date.month = second.value, date.day = third.value;
      yearDigits = first.digits;
      break;
  }
  written.windowed = yearDigits <= 2;
  if (written.windowed) date.year = WindowedYear(date.year, currentYear);
  return true;
}

}  // namespace vxq
