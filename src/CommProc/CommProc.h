// The common procedures that a macro's evaluation strings together: cutting
// the parameter text apart and cleaning it, the three day counts, and the
// Russian word for "day" that agrees with a number.
//
// Texts are 8-bit strings of the ANSI code page, handled as views over
// buffers the caller owns; nothing here allocates, keeps state or fails
// except where a name says so (`DaysToAnniversary` returns nothing when the
// anniversary does not exist).
//
// The counts measure whole days: the absolute distance between two points,
// truncated toward zero to whole 24-hour periods. The target is always 00:00
// of a date while the clock lies partway into today, so the day in progress
// is not counted. Each count is a difference of day numbers, less that day
// in progress.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../runtime/Calendar.h"

namespace vxq {

// The three forms, as Windows-1251 bytes.
inline constexpr std::string_view kDayWordOne = "\xE4\xE5\xED\xFC";   // "день"
inline constexpr std::string_view kDayWordFew = "\xE4\xED\xFF";       // "дня"
inline constexpr std::string_view kDayWordMany = "\xE4\xED\xE5\xE9";  // "дней"

// Everything here is defined in the header, so that the evaluation, which
// strings the procedures together, compiles them into its own body: there
// the set of a StripChars is known and its test is one comparison. (With
// the procedures in a source file of their own, a call of the export under
// Wine took about 20 ns more, 1.23 times the floor of BENCHMARKS.md.)

// Returns the token, the part of `text` before its first `delimiter`. The
// text keeps what follows that delimiter (the delimiter itself is dropped);
// without one the token is the whole text and the text becomes empty. Both
// stay views into the caller's buffer, the empty text too (at its end).
inline std::string_view CutToken(std::string_view& text, char delimiter) noexcept {
  std::size_t at = 0;
  while (at < text.size() && text[at] != delimiter) ++at;
  const std::string_view token{text.data(), at};
  // What follows the delimiter; without one, the empty view at the text's
  // end. (No substr(): its range check could throw, and nothing here may.)
  const std::size_t next = at < text.size() ? at + 1 : at;
  text = {text.data() + next, text.size() - next};
  return token;
}

namespace comm_proc_detail {

constexpr bool Contains(std::string_view set, char c) noexcept {
  for (const char member : set) {
    if (member == c) return true;
  }
  return false;
}

}  // namespace comm_proc_detail

// Writes `source` without any character that occurs in `set` to `out`, the
// others kept in order, and returns the written part. `out` must hold
// source.size() characters; it may be source.data() itself, which strips the
// text in place.
inline std::string_view StripChars(std::string_view source, std::string_view set,
                                   char* out) noexcept {
  std::size_t length = 0;
  for (const char c : source) {
    if (!comm_proc_detail::Contains(set, c)) out[length++] = c;
  }
  return {out, length};
}

namespace comm_proc_detail {

// The day word of every count modulo 100, by the rule DayWord states: the
// rule looks at the last two digits alone.
inline constexpr auto kDayWordOfLastTwo = [] {
  std::array<std::string_view, 100> words{};
  for (std::size_t n = 0; n < words.size(); ++n) {
    const std::size_t last = n % 10;
    words[n] = n >= 11 && n <= 14       ? kDayWordMany
               : last == 1              ? kDayWordOne
               : last >= 2 && last <= 4 ? kDayWordFew
                                        : kDayWordMany;
  }
  return words;
}();

}  // namespace comm_proc_detail

// The Russian word for "day" that agrees with `count`, in Windows-1251:
// "дней" when the count modulo 100 is 11 to 14, otherwise by its last digit:
// 1 "день", 2 to 4 "дня", 0 and 5 to 9 "дней". `count` is not negative.
constexpr std::string_view DayWord(std::int32_t count) noexcept {
  return comm_proc_detail::kDayWordOfLastTwo[static_cast<std::uint32_t>(count) % 100];
}

namespace comm_proc_detail {

// Whole days from `now` to 00:00 of the day numbered `day`: none when that
// day is today or before it; otherwise the calendar days between today and
// it, less the day in progress when the clock is past today's 00:00.
constexpr std::int32_t WholeDaysTo(std::int32_t day, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  if (day <= today) return 0;
  const bool partway = now.hour != 0 || now.minute != 0 || now.second != 0 || now.millisecond != 0;
  return day - today - (partway ? 1 : 0);
}

}  // namespace comm_proc_detail

// Calendar days from `date` up to today's date; 0 when `date` is today or
// after it.
constexpr std::int32_t DaysLived(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  const std::int32_t day = DayNumber(date);
  return day > today ? 0 : today - day;
}

// Whole days from now to 00:00 of the next anniversary of `date`, a valid
// date: this year's when its day has not passed (today included), else next
// year's. Nothing when that day does not exist (29 February in a common
// year) or would fall in the year 10000.
constexpr std::optional<std::int32_t> DaysToAnniversary(const CivilDate& date,
                                                        const LocalTime& now) noexcept {
  const bool passed =
      now.date.month > date.month || (now.date.month == date.month && now.date.day > date.day);
  const CivilDate anniversary{now.date.year + (passed ? 1 : 0), date.month, date.day};
  if (!IsValidDate(anniversary)) return std::nullopt;
  return comm_proc_detail::WholeDaysTo(DayNumber(anniversary), now);
}

// Whole days from now to 00:00 of `date`; 0 once that moment is reached.
constexpr std::int32_t DaysUntil(const CivilDate& date, const LocalTime& now) noexcept {
  return comm_proc_detail::WholeDaysTo(DayNumber(date), now);
}

}  // namespace vxq
