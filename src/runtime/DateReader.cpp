/*
 * Reduces locale strings to the number order and one-byte separator a date is read by.
 */
#include "DateReader.h"

namespace vxq {

DateOrder DateOrderOf(std::string_view shortDateFormat) noexcept {
  // The first match returns: "yyyy-MM-dd" stops at its first y.
  for (const char c : shortDateFormat) {
    switch (c) {
      case 'd':
      case 'D': return DateOrder::DayMonthYear;
      case 'm':
      case 'M': return DateOrder::MonthDayYear;
      case 'y':
      case 'Y':
      case 'e':
      case 'E': return DateOrder::YearMonthDay;
      default: break;
    }
  }
  return DateOrder::MonthDayYear;
}

char DateSeparatorOf(std::string_view dateSeparator) noexcept {
  // Two characters, as in ". ", also give '/'.
  return dateSeparator.size() == 1 ? dateSeparator[0] : '/';
}

}  // namespace vxq
