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

// A date as the reader finds it written, before any check that it exists:
// the fields by the locale's order, and whether its year was written with
// one or two digits and so placed in the window around the current year.
struct WrittenDate {
  CivilDate date;
  bool windowed;
};

// Reads `text` (no spaces) in the forms above into `written`, without
// asking whether the date exists: for ReadDate, and for a reader that wants
// to say why a text was refused. False, `written` then undefined, when the
// text is not in one of the forms.
bool ReadWrittenDate(std::string_view text, const DateSettings& settings, int currentYear,
                     WrittenDate& written) noexcept;

// Reads `text` (no spaces) as a date into `date`. `currentYear`, from the
// local clock, supplies the year of the two-number form and places
// two-digit years. False, `date` then undefined, when the text is not a
// valid date in one of the forms above.
inline bool ReadDate(std::string_view text, const DateSettings& settings, int currentYear,
                     CivilDate& date) noexcept {
  WrittenDate written;
  if (!ReadWrittenDate(text, settings, currentYear, written) || !IsValidDate(written.date)) {
    return false;
  }
  date = written.date;
  return true;
}

}  // namespace vxq
