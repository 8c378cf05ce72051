// ASCII letters without regard to case: how plug-in identifiers and file
// suffixes are compared, and the lower-casing a host hands the plug-in's
// core. Portable: no <windows.h>. Letters outside ASCII are left alone on
// purpose: an identifier is a name for machines, not a word.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vxq::host {

constexpr char16_t AsciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

constexpr bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// The lower-casing of the plug-in's core (vxq::LowerCaseFn), ASCII only, in
// place: what the tests and benchmarks of that core hand it.
inline void AsciiLowerCase(char* text, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

}  // namespace vxq::host
