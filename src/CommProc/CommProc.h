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
// is not counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "../runtime/Calendar.h"

namespace vxq {

// The part of `text` before the first `delimiter`. `text` keeps what follows
// that delimiter (the delimiter itself is dropped); without one the token is
// the whole text and `text` becomes empty.
std::string_view CutToken(std::string_view& text, char delimiter) noexcept;

// Writes `source` without any character that occurs in `set` to `out`, the
// others kept in order, and returns the written part. `out` must hold
// source.size() characters; it may be source.data() itself, which strips the
// text in place.
std::string_view StripChars(std::string_view source, std::string_view set, char* out) noexcept;

// Calendar days from `date` up to today's date; 0 when `date` is today or
// after it.
std::int32_t DaysLived(const CivilDate& date, const LocalTime& now) noexcept;

// Whole days from now to 00:00 of the next anniversary of `date`: this
// year's when its day has not passed (today included), else next year's.
// Nothing when that day does not exist (29 February in a common year) or
// would fall in the year 10000.
std::optional<std::int32_t> DaysToAnniversary(const CivilDate& date, const LocalTime& now) noexcept;

// Whole days from now to 00:00 of `date`; 0 once that moment is reached.
std::int32_t DaysUntil(const CivilDate& date, const LocalTime& now) noexcept;

// The Russian word for "day" that agrees with `count`, in Windows-1251:
// "дней" when the count modulo 100 is 11 to 14, otherwise by its last digit:
// 1 "день", 2 to 4 "дня", 0 and 5 to 9 "дней". `count` is not negative.
std::string_view DayWord(std::int32_t count) noexcept;

// The three forms, as Windows-1251 bytes.
inline constexpr std::string_view kDayWordOne = "\xE4\xE5\xED\xFC";   // "день"
inline constexpr std::string_view kDayWordFew = "\xE4\xED\xFF";       // "дня"
inline constexpr std::string_view kDayWordMany = "\xE4\xED\xE5\xE9";  // "дней"

}  // namespace vxq
