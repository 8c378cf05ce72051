#include "host/core/TextPosition.h"

#include "host/core/Utf8.h"

namespace vxq::host {

namespace {

void AppendNumber(std::u16string& to, std::size_t number) {
  char16_t digits[20];  // a 64-bit number has at most 20
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) to += digits[--count];
}

}  // namespace

// (Said for every macro, before its call: built in place.)
std::u16string PlaceIn(std::u16string_view source, std::size_t line, std::size_t column) {
  std::u16string place;
  place.reserve(source.size() + 42);
  SetPlace(place, source, line, column);
  return place;
}

void SetPlace(std::u16string& place, std::u16string_view source, std::size_t line,
              std::size_t column) {
  place.clear();
  AppendPlace(place, source, line, column);
}

void AppendPlace(std::u16string& out, std::u16string_view source, std::size_t line,
                 std::size_t column) {
  out.append(source);
  out += u':';
  AppendNumber(out, line);
  out += u':';
  AppendNumber(out, column);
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
