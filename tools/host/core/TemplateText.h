// A template as bytes becomes a text, whole (see TemplateReader.h for the
// encodings read and what is refused). Portable: no <windows.h>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/core/TemplateReader.h"

namespace vxq::host {

// The text of `bytes`, its encoding told by its byte-order mark (UTF-8
// when it has none), or where and why it cannot be read.
std::optional<Unreadable> DecodeTemplate(std::string_view bytes, std::u16string& text);

// Where and why `text` (already decoded, from the command line) cannot be
// a template: only a NUL does that.
std::optional<Unreadable> CheckTemplate(std::u16string_view text);

}  // namespace vxq::host
