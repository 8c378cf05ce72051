#include "vxqpreview/core/TemplatePlace.h"

#include "host/core/Utf8.h"

namespace vxq::preview {
namespace {

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

// The offset after the character at `at` (a surrogate pair is one).
std::size_t NextCharacter(std::u16string_view text, std::size_t at) {
  if (host::IsHighSurrogate(text[at]) && at + 1 < text.size() && host::IsLowSurrogate(text[at + 1]))
    return at + 2;
  return at + 1;
}

}  // namespace

std::optional<Selection> PlaceOf(std::u16string_view text, std::int64_t line, std::int64_t column,
                                 std::u16string_view macro) {
  if (line < 1 || column < 1) return std::nullopt;
  // The start of the line.
  std::size_t at = 0;
  for (std::int64_t l = 1; l < line; ++l) {
    while (at < text.size() && !IsLineEnd(text[at])) ++at;
    if (at == text.size()) return std::nullopt;
    if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
    ++at;
  }
  // The column's first unit; the line's end is a place too.
  for (std::int64_t c = 1; c < column; ++c) {
    if (at == text.size() || IsLineEnd(text[at])) return std::nullopt;
    at = NextCharacter(text, at);
  }
  Selection selection{at, at};
  std::size_t characters = 0;
  for (std::size_t m = 0; m < macro.size(); m = NextCharacter(macro, m)) ++characters;
  for (std::size_t c = 0; c < characters; ++c) {
    if (selection.end == text.size() || IsLineEnd(text[selection.end])) break;
    selection.end = NextCharacter(text, selection.end);
  }
  return selection;
}

}  // namespace vxq::preview
