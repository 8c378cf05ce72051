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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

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

using Word = std::size_t;  // eight bytes on x86-64, four on the 32-bit target
inline constexpr std::size_t kWordBytes = sizeof(Word);

inline constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
inline constexpr Word kHighs = kOnes << 7;      // 0x80 in every byte

inline Word WordAt(const char* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A text of `size` bytes as two blocks of sizeof(Block) bytes, at most
// `size` and at least half of it, put together in one word: the first at
// the text's start, the second ending at its end; where they overlap they
// hold the same bytes.
template <class Block>
inline Word TwoBlocks(const char* bytes, std::size_t size) noexcept {
  Block low, high;
  std::memcpy(&low, bytes, sizeof low);
  std::memcpy(&high, bytes + size - sizeof high, sizeof high);
  return Word{low} | Word{high} << 8 * (size - sizeof high);
}

// The bytes of a text of one to kWordBytes bytes as one word, the text's
// bytes at its lowest places: two blocks of half a word, or on x86-64 of a
// quarter (two or three bytes), or the single byte. The places above the
// text hold 0: a byte found there lies past the text.
inline Word ShortTextWord(const char* bytes, std::size_t size) noexcept {
  using Half = std::conditional_t<kWordBytes == 8, std::uint32_t, std::uint16_t>;
  if (size >= sizeof(Half)) return TwoBlocks<Half>(bytes, size);
  if (kWordBytes == 8 && size >= 2) return TwoBlocks<std::uint16_t>(bytes, size);
  return Word{static_cast<unsigned char>(bytes[0])};
}

// The bytes of `word` below `bound` (at most 0x7F), as a mask: the high bit
// of each such byte is set, and perhaps of bytes above the first of them (a
// borrow sets it in a byte equal to `bound`), so that the lowest bit set is
// exact and a word without any holds no byte below. A byte from 0x80 up is
// never below: its own high bit is set.
inline Word Below(Word word, unsigned bound) noexcept {
  static_assert(std::endian::native == std::endian::little);
  return (word - kOnes * bound) & ~word & kHighs;
}

// The place of the first byte a mask of Below names, or kWordBytes.
inline std::size_t FirstMatch(Word matches) noexcept {
  return static_cast<unsigned>(std::countr_zero(matches)) / 8;
}

// Where the first byte below a bound stands among a text's bytes, and
// whether the search, which went on to the end, met no other after it.
struct LowByte {
  std::size_t at;  // the text's size when there is none
  bool noneAfter;  // false also when the search did not look after it
};

// The first byte below `bound` (at most 0x7F) among `size` bytes. One look
// at each machine word of bytes (eight on x86-64, four on the 32-bit
// target), the words laid out back from the text's end: first the head of
// one to kWordBytes bytes that comes before them, read as a short text
// (ShortTextWord), then whole words to the end.
//
// This is also how a copy of a few bytes writes them (memcpy of up to four
// words stores a block at the start and one ending at the end, which
// overlap), and a load is taken straight from the processor's pending
// stores only when a single store wrote all of its bytes: the head and each
// word here lie within one such store. Laid out from the start, the first
// word of a text copied just before would take bytes from two stores and
// wait until they reach the cache.
//
// A byte found in one of the whole words, the rest of its word and the
// words after it are looked at too: a text cut at such a byte ("#" in the
// parameters, say) then tells its next cut that it needs no search.
inline LowByte FirstBelow(const char* bytes, std::size_t size, unsigned bound) noexcept {
  if (size <= kWordBytes) [[unlikely]] {
    if (size == 0) return {0, false};
    // The places above the text hold 0, which is below: a match there is
    // the end.
    const std::size_t at = FirstMatch(Below(ShortTextWord(bytes, size), bound));
    return {at < size ? at : size, false};
  }
  const std::size_t head = (size - 1) % kWordBytes + 1;
  const std::size_t at = FirstMatch(Below(ShortTextWord(bytes, head), bound));
  if (at < head) [[unlikely]] {
    return {at, false};
  }
  for (std::size_t from = head; from < size; from += kWordBytes) {
    const Word found = Below(WordAt(bytes + from), bound);
    if (found != 0) {
      // Every byte below the bound is flagged, so no flag after the first
      // means no such byte (a byte equal to the bound may be flagged after
      // it: the answer is then only "not known").
      Word after = found & (found - 1);
      for (std::size_t next = from + kWordBytes; next < size; next += kWordBytes) {
        after |= Below(WordAt(bytes + next), bound);
      }
      return {from + FirstMatch(found), after == 0};
    }
  }
  return {size, false};
}

// Where the first `delimiter` stands in a text, and the first `noted`
// before it.
struct FirstTwo {
  std::size_t delimiter;  // the text's size when there is none
  std::size_t noted;      // `delimiter` when there is none before it
  bool neitherAfter;      // what follows the delimiter is known to hold neither
};

// Both found in one search. The two are ASCII characters in every use
// ("#" and the space), so the search is for the first byte up to the
// greater of them: most texts hold none before the delimiter, and the first
// such byte is the delimiter itself, found with a single test a word. A
// `noted` character or another low byte (a "!", a tab) met before it sends
// the rest of the text to a look at each byte. Not string_view::find: on
// the target that is an out-of-line C library call, and these texts are a
// few bytes long.
inline FirstTwo FirstOfTwo(std::string_view text, char delimiter, char noted) noexcept {
  const std::size_t size = text.size();
  const unsigned highest =
      std::max(static_cast<unsigned char>(delimiter), static_cast<unsigned char>(noted));
  std::size_t at = 0;
  if (highest < 0x7F) [[likely]] {
    const LowByte first = FirstBelow(text.data(), size, highest + 1);
    at = first.at;
    // The common text: no low byte before the delimiter, or none at all.
    if (at == size || text[at] == delimiter) [[likely]] {
      return {at, at, first.noneAfter};
    }
  }
  // A `noted` character, another low byte, or characters from 0x7F up,
  // which a word-wide test for low bytes cannot find: the rest byte by byte.
  std::size_t notedAt = size;
  for (; at < size && text[at] != delimiter; ++at) {
    if (text[at] == noted && notedAt == size) notedAt = at;
  }
  return {at, notedAt < at ? notedAt : at, false};
}

// The position of the first `c` in `text`, or its size.
inline std::size_t FirstOf(std::string_view text, char c) noexcept {
  return FirstOfTwo(text, c, c).delimiter;
}

}  // namespace comm_proc_detail

// CutToken returns the token, the part of a text before the first
// delimiter. The text keeps what follows that delimiter (the delimiter
// itself is dropped); without one the token is the whole text and the text
// becomes empty.
//
// A CutText is a text that tokens are cut from, front to back, with what a
// cut learned of what it left: `clear` when its look went on to the end and
// met neither of its two characters there. The next cut with the same two
// characters then needs no look: its token is all that is left, and holds
// no noted character.
struct CutText {
  std::string_view rest;
  bool clear = false;
};

// CutToken of `text.rest` that also notes, in the same look at the text,
// where the first `noted` character stands in the token: at `notedAt`, the
// token's size when there is none. The characters a StripChars of the token
// is to remove are found without a second look.
inline std::string_view CutToken(CutText& text, char delimiter, char noted,
                                 std::size_t& notedAt) noexcept {
  std::string_view& rest = text.rest;
  if (text.clear) {
    // Neither character: the whole rest, and the empty view at its end.
    const std::string_view token = rest;
    rest = {token.data() + token.size(), 0};
    notedAt = token.size();
    return token;
  }
  // No substr(): its range check could throw, and nothing here may.
  const comm_proc_detail::FirstTwo first = comm_proc_detail::FirstOfTwo(rest, delimiter, noted);
  const std::string_view token{rest.data(), first.delimiter};
  // Without a delimiter, the empty view at the text's end, so that it still
  // points into the caller's buffer.
  rest.remove_prefix(first.delimiter + (first.delimiter < rest.size() ? 1 : 0));
  text.clear = first.neitherAfter;
  notedAt = first.noted;
  return token;
}

// The same for a text alone: nothing carried from one cut to the next.
inline std::string_view CutToken(std::string_view& text, char delimiter, char noted,
                                 std::size_t& notedAt) noexcept {
  CutText cut{text};
  const std::string_view token = CutToken(cut, delimiter, noted, notedAt);
  text = cut.rest;
  return token;
}

// The cut itself, of `text` at `delimiter`.
inline std::string_view CutToken(std::string_view& text, char delimiter) noexcept {
  std::size_t notedAt;
  return CutToken(text, delimiter, delimiter, notedAt);
}

namespace comm_proc_detail {

// StripChars from `at` on, where the first character to remove stands (or
// the source's end): up to there nothing moves, so in place a text without
// one is only looked at, never written.
inline std::string_view StripFrom(std::string_view source, std::string_view set, char* out,
                                  std::size_t at) noexcept {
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

}  // namespace comm_proc_detail

// Writes `source` without any character that occurs in `set` to `out`, the
// others kept in order, and returns the written part. `out` must hold
// source.size() characters; it may be source.data() itself, which strips the
// text in place.
inline std::string_view StripChars(std::string_view source, std::string_view set,
                                   char* out) noexcept {
  std::size_t at = 0;
  if (set.size() == 1) {
    at = comm_proc_detail::FirstOf(source, set[0]);
  } else {
    while (at < source.size() && !comm_proc_detail::Contains(set, source[at])) ++at;
  }
  return comm_proc_detail::StripFrom(source, set, out, at);
}

// StripChars of a source in which the first character of `set` stands at
// `firstAt` (the source's size when there is none), as a CutToken that
// noted it says.
inline std::string_view StripChars(std::string_view source, std::string_view set, char* out,
                                   std::size_t firstAt) noexcept {
  return comm_proc_detail::StripFrom(source, set, out, firstAt);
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

// Whole days from now to 00:00 of the next anniversary of `date`, a valid
// date: this year's when its day has not passed (today included), else next
// year's. Nothing when that day does not exist (29 February in a common
// year) or would fall in the year 10000.
constexpr std::optional<std::int32_t> DaysToAnniversary(const CivilDate& date,
                                                        const LocalTime& now) noexcept {
  const bool passed =
      now.date.month > date.month || (now.date.month == date.month && now.date.day > date.day);
  const CivilDate anniversary{now.date.year + (passed ? 1 : 0), date.month, date.day};
  // Its month and day are those of a valid date: only its year can fail it.
  if (anniversary.year > kLastYear || (anniversary.day == 29 && anniversary.month == 2 &&
                                       !IsLeapYear(anniversary.year))) [[unlikely]] {
    return std::nullopt;
  }
  // The anniversary is today or later, and less than a year ahead (a day of
  // this year not yet passed, or of next year before today's), so the count
  // is never negative.
  return comm_proc_detail::WholeDaysTo(DaysAhead(now.date, anniversary), 0, now);
}

// Whole days from now to 00:00 of `date`; 0 once that moment is reached.
constexpr std::int32_t DaysUntil(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  const std::int32_t day = DayNumber(date);
  return day > today ? comm_proc_detail::WholeDaysTo(day, today, now) : 0;
}

namespace comm_proc_detail {

// The day word of every count modulo 100, by the rule DayWord states.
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
  // The rule depends on the last two digits alone: one look in a table of
  // the hundred.
  const std::uint32_t lastTwo = static_cast<std::uint32_t>(count) % 100;
  return comm_proc_detail::kDayWordOfLastTwo[lastTwo];
}

}  // namespace vxq
