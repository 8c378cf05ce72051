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
  // The same, written at the end of `out` (which must outlive the
  // JsonLine): for many records in one buffer, which End closes in turn.
  JsonLine(std::u16string& out, std::u16string_view kind);
  JsonLine(const JsonLine&) = delete;
  JsonLine& operator=(const JsonLine&) = delete;

  JsonLine& Text(std::u16string_view name, std::u16string_view value);
  JsonLine& Number(std::u16string_view name, std::uint64_t value);

  // The object, closed and ended by "\n" (of a JsonLine of its own).
  std::u16string Done() const;
  // Closes the object written into `out` and ends it by "\n".
  void End();

 private:
  void Name(std::u16string_view name);
  std::u16string line_;  // the object, when it is not written into another text
  std::u16string* out_;  // where it is written: &line_ or the caller's
  std::size_t start_;    // where it starts in *out_
};

// `text` as the contents of a JSON string (without the quotes around it).
std::u16string JsonEscaped(std::u16string_view text);
// The same, appended to `out`.
void AppendJsonEscaped(std::u16string& out, std::u16string_view text);

}  // namespace vxq::host
