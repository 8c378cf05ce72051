#include "host/core/TextPosition.h"

#include "host/core/Utf8.h"

namespace vxq::host {

std::u16string PlaceIn(std::u16string_view source, std::size_t line, std::size_t column) {
  return std::u16string(source) + Ascii(":" + std::to_string(line) + ":" + std::to_string(column));
}

TextPosition TextLocator::Locate(std::size_t offset) {
  if (offset < at_) {
    at_ = 0;
    position_ = TextPosition{};
  }
  for (; at_ < offset && at_ < text_.size(); ++at_) {
    const char16_t c = text_[at_];
    const bool crOfCrLf = c == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n';
    if (c == u'\n' || (c == u'\r' && !crOfCrLf)) {
      ++position_.line;
      position_.column = 1;
    } else if (crOfCrLf) {
      // the "\n" that follows ends the line
    } else if (!(IsLowSurrogate(c) && at_ > 0 && IsHighSurrogate(text_[at_ - 1]))) {
      ++position_.column;
    }
  }
  return position_;
}

}  // namespace vxq::host
