// What the native tests of the plug-in's core share: clock readings written
// short and shown in failure messages, and the ASCII lower-casing a host
// hands the core in place of the system's. Portable, like the core; the
// fuzz targets and benchmarks of the core use it too.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "runtime/Calendar.h"

namespace vxqtest {

// A clock reading. A day alone is its midnight.
constexpr vxq::LocalTime At(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0) {
  return {{year, month, day}, hour, minute, second, millisecond};
}

// "2007-08-02 12:00:00.000"
inline std::string Show(const vxq::LocalTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.date.year, t.date.month,
                t.date.day, t.hour, t.minute, t.second, t.millisecond);
  return text;
}

// "2007-08-02"
inline std::string Show(const vxq::CivilDate& d) {
  return Show(vxq::LocalTime{d, 0, 0, 0, 0}).substr(0, 10);
}

// The lower-casing of the core (vxq::LowerCaseFn), ASCII only, in place.
inline void AsciiLowerCase(char* text, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

}  // namespace vxqtest
