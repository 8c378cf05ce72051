#include "CommProc.h"

namespace vxq {
namespace {

// Whole 24-hour periods between two points given in milliseconds.
std::int32_t WholeDaysBetween(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t distance = a > b ? a - b : b - a;
  // At most the span of the years 1 to 9999, about 3.65 million days.
  return static_cast<std::int32_t>(distance / kMillisecondsPerDay);
}

std::int64_t StartOf(const CivilDate& date) noexcept {
  return std::int64_t{DayNumber(date)} * kMillisecondsPerDay;
}

// Plain loops instead of string_view::find: on the target each find is an
// out-of-line C library call, and these texts are a few bytes long.
bool Contains(std::string_view set, char c) noexcept {
  for (const char member : set) {
    if (member == c) return true;
  }
  return false;
}

}  // namespace

std::string_view CutToken(std::string_view& text, char delimiter) noexcept {
  // No substr(): its range check could throw, and nothing here may.
  std::size_t at = 0;
  while (at < text.size() && text[at] != delimiter) ++at;
  if (at == text.size()) {
    const std::string_view token = text;
    // The empty view at the text's end, so that it still points into the
    // caller's buffer.
    text.remove_prefix(text.size());
    return token;
  }
  const std::string_view token{text.data(), at};
  text.remove_prefix(at + 1);
  return token;
}

std::string_view StripChars(std::string_view source, std::string_view set, char* out) noexcept {
  std::size_t length = 0;
  if (set.size() == 1) {
    // The common case, a single character to remove: every character is
    // written and the length advances past those that stay, with no branch
    // to mispredict.
    const char removed = set[0];
    for (const char c : source) {
      out[length] = c;
      length += c != removed ? 1 : 0;
    }
  } else {
    for (const char c : source) {
      if (!Contains(set, c)) out[length++] = c;
    }
  }
  return {out, length};
}

std::int32_t DaysLived(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int32_t today = DayNumber(now.date);
  const std::int32_t day = DayNumber(date);
  return day > today ? 0 : today - day;
}

std::optional<std::int32_t> DaysToAnniversary(const CivilDate& date,
                                              const LocalTime& now) noexcept {
  const bool passed =
      now.date.month > date.month || (now.date.month == date.month && now.date.day > date.day);
  const CivilDate anniversary{now.date.year + (passed ? 1 : 0), date.month, date.day};
  if (!IsValidDate(anniversary)) return std::nullopt;  // 29 February, or the year 10000
  return WholeDaysBetween(StartOf(anniversary), MillisecondsOf(now));
}

std::int32_t DaysUntil(const CivilDate& date, const LocalTime& now) noexcept {
  const std::int64_t target = StartOf(date);
  const std::int64_t current = MillisecondsOf(now);
  return current >= target ? 0 : WholeDaysBetween(target, current);
}

std::string_view DayWord(std::int32_t count) noexcept {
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
