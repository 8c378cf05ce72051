// Labelled rows, as `vxqhost info` and check's table lay them out: a label,
// then its value in a column of its own. Portable: no <windows.h>.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vxq::host {

// Where values start, counted from the start of the row.
inline constexpr std::size_t kLabelWidth = 19;

// "LABEL   VALUE\n", the value at `width` or one space after a longer
// label; "LABEL\n" alone when there is no value.
inline std::u16string Row(std::u16string_view label, std::u16string_view value,
                          std::size_t width = kLabelWidth) {
  std::u16string row(label);
  if (!value.empty()) row.resize(std::max(width, label.size() + 1), u' ');
  return row + std::u16string(value) + u"\n";
}

}  // namespace vxq::host
