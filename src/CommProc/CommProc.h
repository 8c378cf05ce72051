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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "../runtime/Calendar.h"

namespace vxq {

// The three forms, as Windows-1251 bytes.
inline constexpr std::string_view kDayWordOne = "\xE4\xE5\xED\xFC";   // "день"
inline constexpr std::string_view kDayWordFew = "\xE4\xED\xFF";       // "дня"
inline constexpr std::string_view kDayWordMany = "\xE4\xED\xE5\xE9";  // "дней"

// Everything below is defined here, in the header, so that an evaluation
// that strings the procedures together is compiled as one piece: the
// compiler then keeps the texts and dates in registers, passes nothing
// through memory and works out today's day number once for every count.

namespace comm_proc_detail {

inline bool Contains(std::string_view set, char c) noexcept {
  for (const char member : set) {
    if (member == c) return true;
  }
  return false;
}

// The position of the first `c` in `text`, or its size. Not
// string_view::find: on the target that is an out-of-line C library call,
// and these texts are a few bytes long. A machine word of bytes is looked at
// together where the processor stores the first byte lowest (every target of
// this module does); the last word of a text at least that long is looked at
// too, overlapping bytes already seen, and a shorter text one byte after the
// other.
inline std::size_t FirstOf(std::string_view text, char c) noexcept {
  const std::size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    using Word = std::size_t;  // eight bytes on x86-64, four on the 32-bit target
    constexpr std::size_t kBytes = sizeof(Word);
    if (size >= kBytes) {
      constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
      constexpr Word kHighs = kOnes << 7;      // 0x80 in every byte
      const Word pattern = kOnes * static_cast<unsigned char>(c);
      // The position of the first `c` among the bytes of the word at
      // `from`, or kBytes.
      const auto firstIn = [&](std::size_t from) noexcept {
        Word word;
        std::memcpy(&word, text.data() + from, kBytes);
        word ^= pattern;  // a zero byte where `c` stands
        // The lowest byte that was zero is the lowest one with its high bit
        // set here (a borrow reaches only the bytes above it).
        const Word zeros = (word - kOnes) & ~word & kHighs;
        return static_cast<std::size_t>(std::countr_zero(zeros)) / 8;  // kBytes when none
      };
      std::size_t at = 0;
      for (; at + kBytes <= size; at += kBytes) {
        const std::size_t found = firstIn(at);
        if (found != kBytes) return at + found;
      }
      if (at == size) return size;
      // The bytes before `at` hold no `c`, so the first one found is new.
      const std::size_t found = firstIn(size - kBytes);
      return found != kBytes ? size - kBytes + found : size;
    }
  }
  std::size_t at = 0;
  while (at < size && text[at] != c) ++at;
  return at;
}

}  // namespace comm_proc_detail

// The part of `text` before the first `delimiter`. `text` keeps what follows
// that delimiter (the delimiter itself is dropped); without one the token is
// the whole text and `text` becomes empty.
inline std::string_view CutToken(std::string_view& text, char delimiter) noexcept {
  // No substr(): its range check could throw, and nothing here may.
  const std::size_t at = comm_proc_detail::FirstOf(text, delimiter);
  const std::string_view token{text.data(), at};
  // Without a delimiter, the empty view at the text's end, so that it still
  // points into the caller's buffer.
  text.remove_prefix(at < text.size() ? at + 1 : at);
  return token;
}

// Writes `source` without any character that occurs in `set` to `out`, the
// others kept in order, and returns the written part. `out` must hold
// source.size() characters; it may be source.data() itself, which strips the
// text in place.
inline std::string_view StripChars(std::string_view source, std::string_view set,
                                   char* out) noexcept {
  using comm_proc_detail::Contains;
  // Up to the first character to remove nothing moves: in place, a text
  // without one is only looked at, never written.
  std::size_t at = 0;
  if (set.size() == 1) {
    at = comm_proc_detail::FirstOf(source, set[0]);
  } else {
    while (at < source.size() && !Contains(set, source[at])) ++at;
  }
  if (out != source.data()) {
    for (std::size_t i = 0; i < at; ++i) out[i] = source[i];
  }
  std::size_t length = at;
  for (; at < source.size(); ++at) {
    const char c = source[at];
    if (!Contains(set, c)) out[length++] = c;
  }
  return {out, length};
}

namespace comm_proc_detail {

// The clock lies past 00:00 of its day (a valid reading has no negative
// field).
constexpr bool Partway(const LocalTime& now) noexcept {
  return (now.hour | now.minute | now.second | now.millisecond) != 0;
}

// Whole days from now to 00:00 of the day numbered `day`, when that day is
// today or later: the days between the two dates, less the day in progress
// when the clock is past its 00:00 and the target is not today's.
constexpr std::int32_t WholeDaysTo(std::int32_t day, std::int32_t today,
                                   const LocalTime& now) noexcept {
  return day - today - (day > today && Partway(now) ? 1 : 0);
}

}  // namespace comm_proc_detail

// Calendar days from `date` up to today's date; 0 when `date` is today or
// after it.
constexpr std::int32_t DaysLived(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  const std::int32_t day = DayNumber(date);
  return day > today ? 0 : today - day;
}

// Whole days from now to 00:00 of the next anniversary of `date`: this
// year's when its day has not passed (today included), else next year's.
// Nothing when that day does not exist (29 February in a common year) or
// would fall in the year 10000.
constexpr std::optional<std::int32_t> DaysToAnniversary(const CivilDate& date,
                                                        const LocalTime& now) noexcept {
  const bool passed =
      now.date.month > date.month || (now.date.month == date.month && now.date.day > date.day);
  const CivilDate anniversary{now.date.year + (passed ? 1 : 0), date.month, date.day};
  if (!IsValidDate(anniversary)) return std::nullopt;  // 29 February, or the year 10000
  // The anniversary is today or later, so the count is never negative.
  return comm_proc_detail::WholeDaysTo(DayNumber(anniversary), DayNumber(now.date), now);
}

// Whole days from now to 00:00 of `date`; 0 once that moment is reached.
constexpr std::int32_t DaysUntil(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  const std::int32_t day = DayNumber(date);
  return day > today ? comm_proc_detail::WholeDaysTo(day, today, now) : 0;
}

// The Russian word for "day" that agrees with `count`, in Windows-1251:
// "дней" when the count modulo 100 is 11 to 14, otherwise by its last digit:
// 1 "день", 2 to 4 "дня", 0 and 5 to 9 "дней". `count` is not negative.
constexpr std::string_view DayWord(std::int32_t count) noexcept {
  const std::int32_t lastTwo = count % 100;
  if (lastTwo >= 11 && lastTwo <= 14) return kDayWordMany;
  switch (count % 10) {
    case 1: return kDayWordOne;
    case 2:
    case 3:
    case 4: return kDayWordFew;
    default: return kDayWordMany;
  }
}

}  // namespace vxq
