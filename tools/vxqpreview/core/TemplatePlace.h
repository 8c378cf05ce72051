// The place a finding names, as the window selects it in the template:
// from its line and column, counted as vxqhost counts them (lines end at
// "\n", "\r\n" or a lone "\r"; a column is a character, a surrogate pair
// being one; both from 1), to offsets in UTF-16 units of the text in the
// edit control. Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vxq::preview {

struct Selection {
  std::size_t begin = 0, end = 0;  // UTF-16 offsets, end outside
};

// The selection of `macro` at `line`:`column` of `text`: from the
// column's first unit, as many characters as the macro has, never past the
// end of its line. Nothing when the text has no such line or column (a
// column just past a line's last character is its end, where a macro
// missing its ")" may be named).
std::optional<Selection> PlaceOf(std::u16string_view text, std::int64_t line, std::int64_t column,
                                 std::u16string_view macro);

}  // namespace vxq::preview
