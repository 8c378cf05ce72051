/*
 * Turns a written date, with or without a time, into a Moment, or into nothing. ParseMoment walks
 * the text once, with one position that Digits and Literal move only when they succeed. Only then
 * does it check the ranges, and the weekday comes last because it needs a valid date.
 */
#include "vxqhost/core/Moment.h"

#include "runtime/Calendar.h"

namespace vxq::host {
namespace {

// Reads exactly `count` ASCII digits at `at`, moving past them.
bool Digits(std::u16string_view text, std::size_t& at, std::size_t count, int& value) {
  // Both helpers check before they advance, so `at` never passes the end and this subtraction
  // cannot wrap.
  if (text.size() - at < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t c = text[at + i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  at += count;
  return true;
}

bool Literal(std::u16string_view text, std::size_t& at, char16_t c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// 30 December 1899, day number 0 of the calendar, was a Saturday.
constexpr int kEpochDayOfWeek = 6;

int DayOfWeek(const CivilDate& date) {
  // The remainder is negative for dates far enough before the epoch: day number -10 gives -4, and
  // adding 7 makes it 3, a Wednesday.
  const int fromEpoch = (DayNumber(date) + kEpochDayOfWeek) % 7;  // in [-6:6]
  return fromEpoch < 0 ? fromEpoch + 7 : fromEpoch;
}

}  // namespace

std::optional<Moment> ParseMoment(std::u16string_view text) {
  Moment m{};
  std::size_t at = 0;
  if (!Digits(text, at, 4, m.year) || !Literal(text, at, u'-') || !Digits(text, at, 2, m.month) ||
      !Literal(text, at, u'-') || !Digits(text, at, 2, m.day))
    return std::nullopt;
  if (at < text.size()) {
    if (!Literal(text, at, u' ') || !Digits(text, at, 2, m.hour) || !Literal(text, at, u':') ||
        !Digits(text, at, 2, m.minute))
      return std::nullopt;
    if (at < text.size() && (!Literal(text, at, u':') || !Digits(text, at, 2, m.second)))
      return std::nullopt;
    if (at < text.size() && (!Literal(text, at, u'.') || !Digits(text, at, 3, m.millisecond)))
      return std::nullopt;
    if (at != text.size()) return std::nullopt;
  }
  const CivilDate date{m.year, m.month, m.day};
  // Milliseconds need no check, since three digits cannot exceed 999.
  if (m.year < kFirstMomentYear || m.year > kLastMomentYear || !IsValidDate(date) || m.hour > 23 ||
      m.minute > 59 || m.second > 59)
    return std::nullopt;
  m.dayOfWeek = DayOfWeek(date);
  return m;
}

}  // namespace vxq::host
