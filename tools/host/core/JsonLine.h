// One JSON object on one line, for output that programs read: the fields
// in the order they are added, strings escaped, numbers plain integers.
// Portable: no <windows.h>.
//
//     {"kind":"text","text":"Я прожил 8749 дней.\n"}
//
// A string keeps every character as it is but for '"', '\', the control
// characters U+0000 to U+001F (written "\u00XX") and a surrogate that is
// not half of a pair (written "\uD8xx"), so the line is well-formed UTF-16
// whatever the text held, and its UTF-8 is valid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::host {

class JsonLine {
 public:
  // Starts the object with its "kind", the first field of every record.
  explicit JsonLine(std::u16string_view kind);

  JsonLine& Text(std::u16string_view name, std::u16string_view value);
  JsonLine& Number(std::u16string_view name, std::uint64_t value);

  // The object, closed and ended by "\n".
  std::u16string Done() const;

 private:
  void Name(std::u16string_view name);
  std::u16string line_;
};

// `text` as the contents of a JSON string (without the quotes around it).
std::u16string JsonEscaped(std::u16string_view text);

}  // namespace vxq::host
