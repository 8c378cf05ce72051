// The reader of vxqhost's output for programs (`--json`): one JSON object a
// line, flat, its values strings and integers. Portable: no <windows.h>.
//
// The reader is strict, since a line it half understood would show the
// user a finding that says something else: a line is one object or
// nothing. It accepts JSON's own syntax for such an object (white space
// between tokens, every escape of a string, "\uD83D\uDE00" as one
// character and a lone surrogate as itself) and refuses everything else:
// bytes that are not UTF-8, a control character inside a string, a
// nested object, an array, true, false, null, a number with a fraction or
// an exponent or beyond 64 bits, a name given twice, anything after the
// closing brace. Strings come out as UTF-16, as the window shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::preview {

struct JsonField {
  std::u16string name;
  bool isNumber = false;
  std::u16string text;      // a string's value
  std::int64_t number = 0;  // a number's value
};

class JsonObject {
 public:
  std::vector<JsonField> fields;  // in the order of the line

  // The string named `name`; nothing when it is missing or a number.
  std::optional<std::u16string> Text(std::u16string_view name) const;
  // The number named `name`; nothing when it is missing or a string.
  std::optional<std::int64_t> Number(std::u16string_view name) const;
};

// The object `line` holds (without its "\n"; a "\r" before it is white
// space to JSON), or nothing when the line is not exactly one flat object.
std::optional<JsonObject> ReadJsonLine(std::string_view line);

}  // namespace vxq::preview
