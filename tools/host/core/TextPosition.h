// Lines and columns of a template, as messages give them. Portable: no
// <windows.h>.
//
// Lines count from 1; "\n", "\r\n" and a lone "\r" each end one. Columns
// count from 1 in characters: a surrogate pair is one character, and the
// "\r" of "\r\n" belongs to the line it ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vxq::host {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// "SOURCE:LINE:COLUMN", the form every message names a place of a
// template in: `source` is the file as given, "<arg>" or "<stdin>".
std::u16string PlaceIn(std::u16string_view source, std::size_t line, std::size_t column);
// The same, written over `place` (which keeps its buffer).
void SetPlace(std::u16string& place, std::u16string_view source, std::size_t line,
              std::size_t column);
// The same, appended to `out`.
void AppendPlace(std::u16string& out, std::u16string_view source, std::size_t line,
                 std::size_t column);
inline std::u16string PlaceIn(std::u16string_view source, TextPosition position) {
  return PlaceIn(source, position.line, position.column);
}

// The positions of offsets asked for in increasing order, counted on from
// the last one asked, so that locating every macro of a text reads the text
// once.
class TextLocator {
 public:
  explicit TextLocator(std::u16string_view text) : text_(text) {}

  // The position of the unit at `offset` (at most the text's size). An
  // offset below the last one asked starts the count again from the top.
  TextPosition Locate(std::size_t offset);

 private:
  std::u16string_view text_;
  std::size_t at_ = 0;
  TextPosition position_;
};

}  // namespace vxq::host
