/*
 * Turns an offset in UTF-16 units into a line and column by walking the text. The locator keeps
 * its place between calls, so ascending offsets cost one pass in all, while a smaller offset
 * starts again from the beginning.
 */
#include "TextPosition.h"

namespace vxq::host {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TextPosition TextLocator::Locate(std::size_t offset) {
  if (offset < at_) {
    at_ = 0;
    position_ = TextPosition{};
  }
  for (; at_ < offset && at_ < text_.size(); ++at_) {
    const char16_t c = text_[at_];
    // In "a\r\nb" the "\r" moves nothing and the "\n" ends the line, so "b" is column 1 of the
    // next line; a "\r" alone ends a line itself. A surrogate pair takes one column.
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
