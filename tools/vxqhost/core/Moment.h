// A moment of the local clock as the host's user writes it, for a fixed
// clock. Portable: no <windows.h>.
//
// The forms, digits exactly as many as shown, nothing before or after:
//
//     YYYY-MM-DD                  the start of that day, 00:00
//     YYYY-MM-DD HH:MM            one space between date and time
//     YYYY-MM-DD HH:MM:SS
//     YYYY-MM-DD HH:MM:SS.mmm
//
// The moment must exist: a year of 1601 to 9999 (the years a Windows clock
// shows), a day that the month has in that year of the Gregorian calendar
// (29 February in leap years only), hours 00 to 23, minutes and seconds 00
// to 59. Anything else is refused, never rolled over into the next day or
// month.
#pragma once

#include <optional>
#include <string_view>

namespace vxq::host {

struct Moment {
  int year;         // [1601:9999]
  int month;        // [1:12]
  int day;          // [1:days of that month]
  int dayOfWeek;    // [0:6], 0 Sunday, as a Windows clock counts
  int hour;         // [0:23]
  int minute;       // [0:59]
  int second;       // [0:59]
  int millisecond;  // [0:999]
};

inline constexpr int kFirstMomentYear = 1601;
inline constexpr int kLastMomentYear = 9999;

// The moment `text` writes, or nothing when it is not one of the forms
// above or names a moment that does not exist.
std::optional<Moment> ParseMoment(std::u16string_view text);

// How the forms are described in messages and the usage.
inline constexpr char kMomentForms[] = "yyyy-MM-dd[ HH:mm[:ss[.fff]]]";

}  // namespace vxq::host
