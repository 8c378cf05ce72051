// A template as bytes becomes a text: UTF-8, a leading byte-order mark
// dropped. Portable: no <windows.h>.
//
// A template is unreadable when its bytes are not UTF-8 or when it holds a
// NUL character: a plug-in receives its parameters as a NUL-terminated
// text, so a NUL would silently cut them short. Either is reported with
// the line and column where it stands (see TextPosition.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TextPosition.h"

namespace vxq::host {

struct Unreadable {
  TextPosition position;
  std::u16string why;  // "not UTF-8 (byte 3)", "a NUL character (byte 12)"
};

// The text of `bytes`, or where and why it cannot be read.
std::optional<Unreadable> DecodeTemplate(std::string_view bytes, std::u16string& text);

// Where and why `text` (already decoded, from the command line) cannot be
// a template: only a NUL does that.
std::optional<Unreadable> CheckTemplate(std::u16string_view text);

}  // namespace vxq::host
