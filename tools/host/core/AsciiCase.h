// ASCII letters without regard to case: how plug-in identifiers and file
// suffixes are compared. Portable: no <windows.h>. Letters outside ASCII
// are left alone on purpose: an identifier is a name for machines, not a
// word.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vxq::host {

constexpr char16_t AsciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// `text` with its ASCII capitals lower-cased: the key by which identifiers
// that differ only in case are one.
inline std::u16string AsciiLowered(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) c = AsciiLower(c);
  return lowered;
}

constexpr bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace vxq::host
