#include "host/core/TextPosition.h"

#include "host/core/Utf8.h"

namespace vxq::host {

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
  AppendDecimal(out, line);
  out += u':';
  AppendDecimal(out, column);
}

TextPosition TextLocator::Locate(std::size_t offset) {
  if (offset < at_) {
    at_ = 0;
    position_ = TextPosition{};
  }
  // Counted in locals: most units are one character each and end no line.
  const std::size_t end = offset < text_.size() ? offset : text_.size();
  const char16_t* const units = text_.data();
  std::size_t at = at_, line = position_.line, column = position_.column;
  for (; at < end; ++at) {
    const char16_t c = units[at];
    if (c > u'\r' && (c < 0xD800 || c > 0xDFFF)) {
      ++column;
      continue;
    }
    const bool crOfCrLf = c == u'\r' && at + 1 < text_.size() && units[at + 1] == u'\n';
    if (c == u'\n' || (c == u'\r' && !crOfCrLf)) {
      ++line;
      column = 1;
    } else if (crOfCrLf) {
      // the "\n" that follows ends the line
    } else if (!(IsLowSurrogate(c) && at > 0 && IsHighSurrogate(units[at - 1]))) {
      ++column;
    }
  }
  at_ = at;
  position_ = {line, column};
  return position_;
}

}  // namespace vxq::host
