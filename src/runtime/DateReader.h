// The date reader: turns the date part of a macro's parameters into a
// calendar date, by the short-date form of the locale the plug-in was loaded
// under.
//
// Forms accepted, with S the locale's one-character date separator and the
// text already free of spaces:
//
//   A S B            two numbers: day and month of the current year
//   A S B S C        three numbers in the locale's order
//   A S B S C S      the same with one trailing separator
//
// A number is a run of the digits 0 to 9, read from the left while its value
// is below 1000, so it holds at most four significant digits; leading zeros
// are read without limit and count as written digits ("019" is 19 written
// with three digits). A year written with one or two digits lies in the 100
// years from the current year - 50 to the current year + 49; with three or
// more it is taken as written ("083" is the year 83). The result must be a
// date of the proleptic Gregorian calendar in the years 1 to 9999; nothing is
// rolled over (31.02 is refused, not read as March).
//
// The reader fails, rather than guesses, on anything else: a missing number,
// a wrong separator, text after the date, a fifth significant digit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Calendar.h"

namespace vxq {

// Order of the three numbers of a date.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// What the reader takes from the locale: fixed when the plug-in is loaded.
struct DateSettings {
  char separator;  // one 8-bit character of the ANSI code page
  DateOrder order;
};

// The order a short date format implies: the first of the letters d, m, y
// or e (either case) decides; d gives day-month-year, m month-day-year, y or
// e (an era) year-month-day, none of them month-day-year. Nothing else of the
// format matters.
DateOrder DateOrderOf(std::string_view shortDateFormat) noexcept;

// The separator a locale's date separator setting gives: the setting itself
// when it is exactly one character, "/" otherwise.
char DateSeparatorOf(std::string_view dateSeparator) noexcept;

// The settings that stand when the locale gives none: "/" and "m/d/yy".
inline constexpr DateSettings kFallbackDateSettings{'/', DateOrder::MonthDayYear};

// The reader itself, for ReadDate and for a reader that wants to say why a
// text was refused. It reads `text` in the forms above and hands the date,
// before any check that it exists, to `accept` together with whether its
// year was written with one or two digits and placed in the window; the
// date is the result when `accept` says yes. ReadDate accepts the dates
// that exist. A stopped text (TextEnd) is followed by a byte that ends the
// reading as its size would.
namespace date_reader_detail {

// How the reader finds the end of its text.
enum class TextEnd : bool {
  kSized,    // by its size alone
  kStopped,  // also by the byte just past it: readable, no digit, no separator
};

// A number as the reader takes it: its value [0:9999], how many digits stood
// for it (leading zeros included; 0 when no number could be read there) and
// where they end.
struct Number {
  const char* end;
  std::uint32_t value;
  std::uint32_t digits;
};

// The number at `p` when a run of five digits or more stands there: out of
// line, as only leading zeros make one that can be read.
[[gnu::noinline]] inline Number ReadLongNumber(const char* p, const char* end) noexcept {
  const char* const start = p;
  std::uint32_t value = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;  // exact up to nine digits
  }
  const auto digits = static_cast<std::uint32_t>(p - start);
  if (digits > 9) {
    // Leading zeros make runs this long; read again, as far as it matters.
    value = 0;
    for (const char* at = start; at != p && value < 10000; ++at) {
      value = value * 10 + static_cast<unsigned char>(*at) - unsigned{'0'};
    }
  }
  if (value >= 10000) return {p, 0, 0};  // a fifth significant digit
  return {p, value, digits};
}

// Reads the number at `p`, which ends at `end` or before.
//
// The value is read from the left while it is below 1000, so it holds at
// most four significant digits: a fifth would be left unread, where a
// separator or the end must come. Here the whole run is taken and such a
// run refused at once, which ends the same way: the text is not a date. (A
// locale whose separator is a digit reads no date either way: only a number
// of 1000 or more stops before a digit, and no date has a day or month that
// large.)
//
// Up to four digits are read straight on. With a sized text the end is
// looked for after each of them; a stopped text needs no such look, as its
// stop byte ends every run of digits.
template <TextEnd kEnd>
inline Number ReadNumber(const char* p, const char* end) noexcept {
  constexpr bool kSized = kEnd == TextEnd::kSized;
  // One comparison for both ends of the digits: below '0' wraps around.
  const auto digitAt = [](const char* at) noexcept {
    return static_cast<unsigned char>(*at) - unsigned{'0'};
  };
  const auto left = end - p;
  if (kSized && left == 0) [[unlikely]] {
    return {p, 0, 0};
  }
  unsigned value = digitAt(p);
  if (value > 9) [[unlikely]] {
    return {p, 0, 0};
  }
  unsigned digit;
  if ((kSized && left == 1) || (digit = digitAt(p + 1)) > 9) [[unlikely]] {
    return {p + 1, value, 1};
  }
  value = value * 10 + digit;
  if ((kSized && left == 2) || (digit = digitAt(p + 2)) > 9) return {p + 2, value, 2};
  value = value * 10 + digit;
  if ((kSized && left == 3) || (digit = digitAt(p + 3)) > 9) [[unlikely]] {
    return {p + 3, value, 3};
  }
  value = value * 10 + digit;
  if ((kSized && left == 4) || digitAt(p + 4) > 9) [[likely]] {
    return {p + 4, value, 4};
  }
  return ReadLongNumber(p, end);
}

// Places a year written with one or two digits into the 100 years from
// currentYear - 50 to currentYear + 49: the written year plus the whole
// hundreds of currentYear - 50, and one hundred more when that falls before
// the window. (For current years below 50 the hundreds are 0 and the year
// stays as written; the system's clock never shows a year before 1601.)
inline int WindowedYear(int written, int currentYear) noexcept {
  const int windowStart = currentYear - 50;
  int year = written + windowStart / 100 * 100;  // division truncates toward zero
  if (year < windowStart) year += 100;
  return year;
}

}  // namespace date_reader_detail

template <date_reader_detail::TextEnd kEnd = date_reader_detail::TextEnd::kSized,
          class Accept>  // bool(const CivilDate&, bool windowed) noexcept
std::optional<CivilDate> ReadDateThen(std::string_view text, const DateSettings& settings,
                                      int currentYear, Accept accept) noexcept {
  using namespace date_reader_detail;
  constexpr bool kSized = kEnd == TextEnd::kSized;
  const char sep = settings.separator;
  const char* p = text.data();
  const char* const end = p + text.size();

  // number, separator, number; then the end, or separator, number and at
  // most one more separator before the end. In a stopped text the byte at
  // the end is no separator, so a separator found is one within the text.
  const Number first = ReadNumber<kEnd>(p, end);
  p = first.end;
  if (first.digits == 0 || (kSized && p == end) || *p++ != sep) [[unlikely]] {
    return std::nullopt;
  }
  const Number second = ReadNumber<kEnd>(p, end);
  p = second.end;
  if (second.digits == 0) [[unlikely]] {
    return std::nullopt;
  }
  const bool three = kSized ? p != end : *p == sep;
  Number third{p, 0, 0};
  if (three) {
    if (*p++ != sep) [[unlikely]] {
      return std::nullopt;
    }
    third = ReadNumber<kEnd>(p, end);
    p = third.end;
    if (third.digits == 0) [[unlikely]] {
      return std::nullopt;
    }
    if ((!kSized || p != end) && *p == sep) ++p;
  }
  if (p != end) [[unlikely]] {
    return std::nullopt;
  }

  CivilDate date{};
  bool windowed = false;
  const auto a = static_cast<int>(first.value), b = static_cast<int>(second.value),
             c = static_cast<int>(third.value);
  if (!three) {
    const bool dayFirst = settings.order == DateOrder::DayMonthYear;
    date.year = currentYear;
    date.day = dayFirst ? a : b;
    date.month = dayFirst ? b : a;
  } else {
    std::uint32_t yearDigits = third.digits;
    if (settings.order == DateOrder::DayMonthYear) {
      date.day = a, date.month = b, date.year = c;
    } else if (settings.order == DateOrder::MonthDayYear) {
      date.month = a, date.day = b, date.year = c;
    } else {
      date.year = a, date.month = b, date.day = c;
      yearDigits = first.digits;
    }
    windowed = yearDigits <= 2;
    if (windowed) date.year = WindowedYear(date.year, currentYear);
  }
  if (!accept(date, windowed)) [[unlikely]] {
    return std::nullopt;
  }
  return date;
}

// Reads `text` (no spaces) as a date. `currentYear`, from the local clock,
// supplies the year of the two-number form and places two-digit years.
// Returns nothing when the text is not a valid date in one of the forms above.
inline std::optional<CivilDate> ReadDate(std::string_view text, const DateSettings& settings,
                                         int currentYear) noexcept {
  // Defined here with the reader, so that an evaluation compiles it into its
  // own body and never hands the date back through memory.
  return ReadDateThen(text, settings, currentYear,
                      [](const CivilDate& date, bool) noexcept { return IsValidDate(date); });
}

// ReadDate of a text followed by a stop byte: the byte just past `text` must
// be readable and neither a digit nor the separator, as the "#" that ends a
// macro's date part is when it is not the separator itself. The same
// answers with fewer looks at the text's size.
inline std::optional<CivilDate> ReadDateBeforeStop(std::string_view text,
                                                   const DateSettings& settings,
                                                   int currentYear) noexcept {
  return ReadDateThen<date_reader_detail::TextEnd::kStopped>(
      text, settings, currentYear,
      [](const CivilDate& date, bool) noexcept { return IsValidDate(date); });
}

}  // namespace vxq
