// The yardstick's one pass (Yardstick.h says what it is for).
#include "Yardstick.h"

#include <cstring>

namespace vxq::bench {
namespace {

inline constexpr std::int32_t kBefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
inline constexpr unsigned char kLength[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

inline bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

inline std::int32_t Number(int y, int m, int d, bool leap) {
  const std::int32_t i = y - 1;
  return 365 * i + i / 4 - i / 100 + i / 400 + kBefore[leap][m] + d - 693594;
}

constexpr std::uint64_t Word(const char* s) {
  std::uint64_t w = 0;
  for (int i = 0; s[i] != '\0'; ++i)
    w |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
  return w;
}

}  // namespace

int EvaluateYardstick(const char* p, std::size_t n, const Today& t, char* out) noexcept {
  const char* const end = p + n;
  int value[3], digits[3];
  int count = 0;
  // The date: up to three numbers, the separator between them, one more
  // after the third allowed; spaces anywhere count for nothing.
  for (;;) {
    while (p != end && *p == ' ') ++p;
    int v = 0, k = 0;
    for (;;) {
      // Digits, the common case, without a look at spaces; a space inside
      // a number is passed over and the number goes on.
      unsigned d;
      while (p != end && (d = static_cast<unsigned char>(*p) - '0') <= 9 && v < 1000) {
        v = v * 10 + static_cast<int>(d);
        ++k;
        ++p;
      }
      if (p == end || *p != ' ' || v >= 1000) break;
      ++p;
    }
    while (p != end && *p == ' ') ++p;
    if (k == 0) return -1;
    value[count] = v;
    digits[count] = k;
    ++count;
    if (p == end) return -1;  // no command
    if (*p == '#') {
      if (count < 2) return -1;
      ++p;
      break;
    }
    if (*p != t.separator) return -1;
    ++p;
    if (count == 3) {
      while (p != end && *p == ' ') ++p;
      if (p == end || *p != '#') return -1;
      ++p;
      break;
    }
  }
  // The command: at most eight letters, lower-cased, up to a "#" or the end.
  std::uint64_t word = 0;
  int letters = 0;
  for (; p != end && *p != '#'; ++p) {
    char c = *p;
    if (c == ' ') continue;
    if (letters == 8) return -1;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    word |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * letters++);
  }
  int y, m, d;
  if (count == 2) {
    y = t.year;
    const bool dayFirst = t.order == DateOrder::DayMonthYear;
    d = value[dayFirst ? 0 : 1];
    m = value[dayFirst ? 1 : 0];
  } else {
    int yi;
    if (t.order == DateOrder::YearMonthDay) {
      yi = 0, m = value[1], d = value[2];
    } else if (t.order == DateOrder::DayMonthYear) {
      yi = 2, d = value[0], m = value[1];
    } else {
      yi = 2, m = value[0], d = value[1];
    }
    y = value[yi];
    if (digits[yi] <= 2) {
      y += t.windowHundreds;
      if (y < t.windowStart) y += 100;
    }
  }
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return -1;
  const bool leap = Leap(y);
  if (d > kLength[leap][m]) return -1;

  constexpr std::uint64_t kDays = Word("days"), kDaysLeft = Word("daysleft"), kLeft = Word("left"),
                          kLeftEx = Word("leftex");
  std::int32_t result;
  bool withWord = true;
  if (word == kDays) {
    const std::int32_t day = Number(y, m, d, leap);
    result = day > t.day ? 0 : t.day - day;
  } else if (word == kDaysLeft) {
    const bool passed = t.month > m || (t.month == m && t.dayOfMonth > d);
    const int ay = t.year + (passed ? 1 : 0);
    if (ay > 9999) return -1;
    const bool aleap = Leap(ay);
    if (d > kLength[aleap][m]) return -1;
    const std::int32_t a = Number(ay, m, d, aleap);
    result = a - t.day - (a > t.day && t.partway ? 1 : 0);
  } else if (word == kLeft || word == kLeftEx) {
    withWord = letters == 6;
    const std::int32_t day = Number(y, m, d, leap);
    result = day > t.day ? day - t.day - (t.partway ? 1 : 0) : 0;
  } else {
    return -1;
  }

  // The digits, two at a time from a table of the hundred pairs.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digitsOut[8];
  char* q = digitsOut + 8;
  std::uint32_t r = static_cast<std::uint32_t>(result);
  while (r >= 100) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * (r % 100), 2);
    r /= 100;
  }
  if (r >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * r, 2);
  } else {
    *--q = static_cast<char>('0' + r);
  }
  const std::size_t len = static_cast<std::size_t>(digitsOut + 8 - q);
  std::memcpy(out, q, len);
  char* o = out + len;
  if (withWord) {
    const std::uint32_t lastTwo = static_cast<std::uint32_t>(result) % 100;
    const std::uint32_t last = lastTwo % 10;
    *o++ = ' ';
    if (lastTwo - 11 <= 3 || last == 0 || last >= 5) {
      std::memcpy(o, "\xE4\xED\xE5\xE9", 4);  // "дней"
      o += 4;
    } else if (last == 1) {
      std::memcpy(o, "\xE4\xE5\xED\xFC", 4);  // "день"
      o += 4;
    } else {
      std::memcpy(o, "\xE4\xED\xFF", 3);  // "дня"
      o += 3;
    }
  }
  *o = '\0';
  return static_cast<int>(o - out);
}

}  // namespace vxq::bench
