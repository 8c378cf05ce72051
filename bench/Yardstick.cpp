// The yardstick's one pass (Yardstick.h says what it is for).
//
// Two readers share one ending. The fast one takes the common text: no
// space before the command's end, at least 8 bytes, and a last byte that is
// neither a digit nor the separator. It reads the date's numbers with one
// range check a byte and no end check (a digit run, and the text after a
// separator, must go on before the end), and the command as one 8-byte
// word. Every byte it cannot take ends it where it stands; when that byte
// is a space, the text is read again from its start by the general reader,
// which passes over spaces as it meets them and takes any text. Both hand
// the date and the command's word to the same ending, which checks the
// date, counts and writes the answer.
#include "Yardstick.h"

#include <array>
#include <bit>
#include <cstring>

namespace vxq::bench {
namespace {

// The command word is loaded with memcpy and looked at as a number whose
// lowest byte is the text's first.
static_assert(std::endian::native == std::endian::little);

using Word = std::uint64_t;

constexpr Word kOnes = 0x0101010101010101;  // 0x01 in every byte
constexpr Word kHighs = kOnes * 0x80;       // 0x80 in every byte

constexpr unsigned Byte(char c) { return static_cast<unsigned char>(c); }

// One unsigned comparison: bytes below '0' wrap around to large values.
constexpr bool IsDigit(unsigned c) { return c - '0' <= 9; }

// A command as the 8-byte word the readers build: its bytes from the lowest
// up, zeros after it.
constexpr Word WordOf(const char* s) {
  Word w = 0;
  for (int i = 0; s[i] != '\0'; ++i) w |= Word{Byte(s[i])} << (8 * i);
  return w;
}
constexpr Word kDaysWord = WordOf("days"), kDaysLeftWord = WordOf("daysleft"),
               kLeftWord = WordOf("left"), kLeftExWord = WordOf("leftex");

// The four commands, and none.
enum class Command { kNone, kDays, kDaysLeft, kLeft, kLeftEx };

// The command a lower-cased word names.
constexpr Command CommandOf(Word w) {
  return w == kDaysWord       ? Command::kDays
         : w == kDaysLeftWord ? Command::kDaysLeft
         : w == kLeftWord     ? Command::kLeft
         : w == kLeftExWord   ? Command::kLeftEx
                              : Command::kNone;
}

// Setting the 0x20 bit of a byte lower-cases an ASCII capital, and of the
// bytes only a letter and its capital become that letter: the command's
// bytes with the bit set equal a lower-case word exactly when their ASCII
// lower-casing does. (The bit turns no byte into zero, so a shorter text
// never equals a longer word.)
constexpr Word kCaseBits = kOnes * 0x20;

// The low `length` bytes [0:8] of a word.
constexpr Word kLowBytes[9] = {0,
                               0xFF,
                               0xFFFF,
                               0xFFFFFF,
                               0xFFFFFFFF,
                               0xFFFFFFFFFF,
                               0xFFFFFFFFFFFF,
                               0xFFFFFFFFFFFFFF,
                               0xFFFFFFFFFFFFFFFF};

// The lowest byte of `w` below 0x24 has the lowest high bit set in the
// result (0 when there is none): "#", the space, and bytes no command holds
// ("!", the quote, the control characters, a zero). A byte below 0x24
// borrows in the subtraction, and bytes below the first such byte never do,
// so the lowest flag is exact, though bytes above it may be flagged wrongly;
// a byte from 0x80 up is never flagged, as its own high bit is set.
constexpr Word Stops(Word w) { return (w - kOnes * 0x24) & ~w & kHighs; }

// Days in each month [1:12], February with its 29th (the leap test is made
// only for a 29 February).
constexpr unsigned kLength[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr unsigned kLeapDay = 2 * 32 + 29;  // month * 32 + day of 29 February

constexpr bool IsLeapYear(unsigned y) {
  // A multiple of 100 is a multiple of 25 and of 4, and of 400 exactly when
  // it is of 16 too: the remainders by 4 and 16 are masks.
  return (y & 3) == 0 && (y % 25 != 0 || (y & 15) == 0);
}

// The day number of a valid date, counting years from 1 March: with Y the
// year that began on the 1 March before the date, the days of the Y whole
// years before it (365 each, a leap day every fourth, none every hundredth,
// again every four-hundredth), the days from 1 March to the month's 1st, and
// the day. A year's leap day is its last, so no leap test is needed.
// kFromMarch holds those days less 693900, which puts 30 December 1899 at 0.
constexpr std::int32_t kFromMarch[13] = {
    0,           306 - 693900, 337 - 693900, 0 - 693900,   31 - 693900,  61 - 693900,
    92 - 693900, 122 - 693900, 153 - 693900, 184 - 693900, 214 - 693900, 245 - 693900,
    275 - 693900};

constexpr std::int32_t DayNumber(unsigned y, unsigned m, unsigned d) {
  const unsigned years = y - (m < 3 ? 1 : 0);                                   // [0:9999]
  const unsigned hundreds = years / 100;                                        // [0:99]
  const unsigned days = 365 * years + years / 4 - hundreds + hundreds / 4 + d;  // < 3.7 million
  return static_cast<std::int32_t>(days) + kFromMarch[m];
}
static_assert(DayNumber(1899, 12, 30) == 0 && DayNumber(1900, 1, 1) == 2 &&
              DayNumber(1983, 8, 19) == 30547 && DayNumber(1, 1, 1) == -693593 &&
              DayNumber(2000, 2, 29) == vxq::DayNumber({2000, 2, 29}) &&
              DayNumber(2000, 3, 1) == vxq::DayNumber({2000, 3, 1}) &&
              DayNumber(9999, 12, 31) == 2958465);

// The hundred pairs of digits "00" to "99" as 2-byte words, the tens first.
constexpr auto kPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (unsigned i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// What follows the count when a day word does, by the count modulo 100, as
// the bytes of a word: a space, the word and its NUL, and in the top byte
// the length of the space and the word. "дней" for 11 to 14, otherwise by
// the last digit: 1 "день", 2 to 4 "дня", the others "дней".
constexpr auto kTails = [] {
  constexpr Word kOne = WordOf(" \xE4\xE5\xED\xFC") | Word{5} << 56;   // " день"
  constexpr Word kFew = WordOf(" \xE4\xED\xFF") | Word{4} << 56;       // " дня"
  constexpr Word kMany = WordOf(" \xE4\xED\xE5\xE9") | Word{5} << 56;  // " дней"
  std::array<Word, 100> tails{};
  for (unsigned i = 0; i < 100; ++i) {
    const unsigned last = i % 10;
    tails[i] = i >= 11 && i <= 14       ? kMany
               : last == 1              ? kOne
               : last >= 2 && last <= 4 ? kFew
                                        : kMany;
  }
  return tails;
}();

// Writes `count` [0:3652058], then the day word when `withWord`, then the
// NUL; returns the length. The digits are gathered in a word, the first at
// its lowest byte, two at a time from the right, and stored at once; the
// tail is stored at once after them (its length byte lands past the NUL).
int Write(std::uint32_t count, bool withWord, char* out) {
  const std::uint32_t lastTwo = count % 100;
  std::uint32_t rest = count / 100;
  Word digits;
  unsigned length;
  if (rest == 0) {
    digits = lastTwo < 10 ? '0' + lastTwo : kPairs[lastTwo];
    length = lastTwo < 10 ? 1 : 2;
  } else {
    digits = kPairs[lastTwo];
    length = 2;
    while (rest >= 100) {
      digits = digits << 16 | kPairs[rest % 100];
      length += 2;
      rest /= 100;
    }
    if (rest >= 10) {
      digits = digits << 16 | kPairs[rest];
      length += 2;
    } else {
      digits = digits << 8 | ('0' + rest);
      length += 1;
    }
  }
  // At most 7 digits: the word's top byte is a zero, the NUL of a bare count.
  std::memcpy(out, &digits, sizeof digits);
  if (!withWord) return static_cast<int>(length);
  const Word tail = kTails[lastTwo];
  std::memcpy(out + length, &tail, sizeof tail);  // at most 15 bytes in all
  return static_cast<int>(length + (tail >> 56));
}

// A date as read, before any check: the year placed in the window when it
// was written with at most two digits.
struct Date {
  int y;
  unsigned m, d;
};

// The date of two numbers, this year's, and of three, in the settings'
// order.
inline Date DateOf(unsigned a, unsigned b, const Today& t) {
  return t.dayFirst ? Date{t.year, b, a} : Date{t.year, a, b};
}
// `yearDigits` is the number of digits the year was written with.
inline Date DateOf(unsigned a, unsigned b, unsigned c, std::size_t yearDigits, const Today& t) {
  Date date;
  if (t.yearFirst) {
    date.y = static_cast<int>(a), date.m = b, date.d = c;
  } else {
    date.y = static_cast<int>(c);
    date.d = t.dayFirst ? a : b;
    date.m = t.dayFirst ? b : a;
  }
  if (yearDigits <= 2) {
    date.y += t.windowHundreds;
    if (date.y < t.windowStart) date.y += 100;
  }
  return date;
}

// The ending both readers share: the date as read and the command, to the
// answer or -1.
inline int Answer(const Date& date, Command command, const Today& t, char* out) {
  const int y = date.y;
  const unsigned m = date.m, d = date.d;
  // One unsigned comparison a range; the month is checked before it indexes.
  if (static_cast<unsigned>(y - 1) >= 9999 || m - 1 >= 12 || d - 1 >= kLength[m]) [[unlikely]] {
    return -1;
  }
  const unsigned year = static_cast<unsigned>(y);
  const unsigned monthDay = m * 32 + d;
  if (monthDay == kLeapDay && !IsLeapYear(year)) [[unlikely]] {
    return -1;
  }
  std::int32_t count;
  bool withWord = true;
  if (command == Command::kDays) {
    const std::int32_t day = DayNumber(year, m, d);
    count = day > t.day ? 0 : t.day - day;
  } else if (command == Command::kDaysLeft) {
    // This year's anniversary unless its day has passed (today's included).
    const unsigned next = t.monthDay > monthDay ? 1 : 0;
    if (!t.anniversaryExists[next] || (monthDay == kLeapDay && !t.anniversaryLeap[next]))
        [[unlikely]] {
      return -1;
    }
    const std::int32_t day = t.anniversaryBase[next][m] + static_cast<std::int32_t>(d);
    count = day > t.day ? day - t.dayAfter : 0;
  } else if (command == Command::kLeft || command == Command::kLeftEx) {
    withWord = command == Command::kLeftEx;
    const std::int32_t day = DayNumber(year, m, d);
    count = day > t.day ? day - t.dayAfter : 0;
  } else {
    return -1;
  }
  return Write(static_cast<std::uint32_t>(count), withWord, out);
}

// The general reader, for any text. Spaces are passed over
// wherever they stand before the command's end, as if they had been
// removed first; a number is read while its value is below 1000, so that a
// fifth significant digit is left for the separator test.
bool ReadSlowly(const char* p, const char* const end, const Today& t, Date& date,
                Command& command) {
  // The next byte that is no space, or -1 at the end; "#" ends the date.
  const auto next = [&]() -> int {
    while (p != end && *p == ' ') ++p;
    return p == end ? -1 : static_cast<int>(Byte(*p));
  };
  const auto number = [&](unsigned& value, std::size_t& digits) {
    value = 0;
    digits = 0;
    for (int c; value < 1000 && IsDigit(static_cast<unsigned>(c = next())); ++p, ++digits) {
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return digits != 0;
  };
  const auto separator = [&] {
    if (next() != static_cast<int>(t.separator)) return false;
    ++p;
    return true;
  };
  unsigned v[3] = {};
  std::size_t digits[3] = {};
  if (!number(v[0], digits[0]) || !separator() || !number(v[1], digits[1])) return false;
  bool three = false;
  if (separator()) {
    if (!number(v[2], digits[2])) return false;
    three = true;
    separator();
  }
  if (next() != '#') return false;  // text after the date, or no command
  ++p;
  Word word = 0;
  unsigned letters = 0;
  for (; p != end && *p != '#'; ++p) {
    if (*p == ' ') continue;
    if (letters == 8) return false;  // longer than any command
    word |= Word{Byte(*p) | 0x20} << (8 * letters++);
  }
  command = CommandOf(word);
  date = three ? DateOf(v[0], v[1], v[2], digits[t.yearFirst ? 0 : 2], t) : DateOf(v[0], v[1], t);
  return true;
}

// The number at `p` for the fast reader, which lies before the end in a
// text whose last byte is no digit: so each digit is followed by another
// byte, and the run is read without an end check. One to four digits are
// read straight on; a longer run counts when its digits after the leading
// zeros are at most four, as a fifth stands where a separator must, and no
// separator is a digit (Today::separator). Sets `p` past the run.
inline bool ReadNumber(const char*& p, unsigned& value, std::size_t& digits) {
  unsigned d = Byte(p[0]) - '0';
  if (d > 9) return false;
  value = d;
  d = Byte(p[1]) - '0';
  if (d > 9) return p += 1, digits = 1, true;
  value = value * 10 + d;
  d = Byte(p[2]) - '0';
  if (d > 9) return p += 2, digits = 2, true;
  value = value * 10 + d;
  d = Byte(p[3]) - '0';
  if (d > 9) return p += 3, digits = 3, true;
  value = value * 10 + d;
  if (!IsDigit(Byte(p[4]))) [[likely]] {
    return p += 4, digits = 4, true;
  }
  // Five digits or more: the leading zeros, then at most four more.
  const char* const from = p;
  while (*p == '0') ++p;
  value = 0;
  for (unsigned significant = 0; (d = Byte(*p) - '0') <= 9; ++p) {
    if (++significant > 4) return false;
    value = value * 10 + d;
  }
  digits = static_cast<std::size_t>(p - from);
  return true;
}

// What the fast reader made of a text: a date and a command read, a text
// refused, or a space met, for which the text goes to the general reader.
enum class Fast { kRead, kRefused, kSpace };

// The fast reader: a text of at least 8 bytes whose last byte is neither a
// digit nor the separator, so that the text goes on past either.
inline Fast ReadFast(const char* p, const char* const end, const Today& t, Date& date,
                     Command& command) {
  // A byte the fast reader cannot take (before the end): a space sends the
  // text to the general reader, anything else refuses it.
  const auto stop = [](const char* at) { return *at == ' ' ? Fast::kSpace : Fast::kRefused; };
  unsigned a, b, c;
  std::size_t yearDigits, digits;
  if (!ReadNumber(p, a, yearDigits)) [[unlikely]] {
    return stop(p);
  }
  if (Byte(*p++) != t.separator) [[unlikely]] {
    return stop(p - 1);
  }
  if (!ReadNumber(p, b, digits)) [[unlikely]] {
    return stop(p);
  }
  if (Byte(*p) == t.separator) {
    if (!ReadNumber(++p, c, digits)) [[unlikely]] {
      return stop(p);
    }
    if (!t.yearFirst) yearDigits = digits;
    if (Byte(*p) == t.separator) ++p;
    date = DateOf(a, b, c, yearDigits, t);
  } else {
    date = DateOf(a, b, t);
  }
  if (*p != '#') [[unlikely]] {
    return stop(p);
  }
  ++p;

  // The command: the bytes up to the next "#" or the end, at most 8. When
  // at most 8 follow, the last 8 of the text (it holds at least 8) are
  // loaded and the ones before the command shifted out: when they name a
  // command, they are letters only, and no "#" or space stood among them.
  // Otherwise the command ends at the first "#" or space, if any.
  const std::size_t rest = static_cast<std::size_t>(end - p);
  if (rest == 0) [[unlikely]] {
    return Fast::kRefused;
  }
  Word word;
  if (rest <= 8) {
    std::memcpy(&word, end - 8, sizeof word);
    const unsigned before = 8 * static_cast<unsigned>(8 - rest);  // [0:56]
    command = CommandOf((word | kCaseBits) >> before);
    if (command != Command::kNone) [[likely]] {
      return Fast::kRead;
    }
    word >>= before;  // the zeros shifted in are stops past the end
  } else {
    std::memcpy(&word, p, sizeof word);
  }
  const std::size_t length = static_cast<unsigned>(std::countr_zero(Stops(word))) / 8;  // 8: none
  if (length >= rest) return Fast::kRefused;      // the rest of the text, and it names none
  if (p[length] != '#') return stop(p + length);  // a space, a byte no command holds, a ninth
  command = CommandOf((word | kCaseBits) & kLowBytes[length]);
  return Fast::kRead;
}

}  // namespace

int EvaluateYardstick(const char* const text, std::size_t n, const Today& t, char* out) noexcept {
  const char* const end = text + n;
  Date date;
  Command command;
  Fast fast = Fast::kSpace;
  if (n >= 8 && !IsDigit(Byte(end[-1])) && Byte(end[-1]) != t.separator) [[likely]] {
    fast = ReadFast(text, end, t, date, command);
  }
  if (fast != Fast::kRead) [[unlikely]] {
    if (fast == Fast::kRefused || !ReadSlowly(text, end, t, date, command)) return -1;
  }
  return Answer(date, command, t, out);
}

}  // namespace vxq::bench
