// What the stress programs share besides the harness: the sample request
// with its answer, and parameter texts in a printable form.
#pragma once

#include <cstdio>
#include <string>

#include "RussianTexts.h"

namespace vxqtest {

// The sample request and its answer on 2 August 2007: "8749 дней".
inline constexpr wchar_t kSampleParams[] = L"19.08.1983#days";
inline constexpr wchar_t kSampleAnswer[] = L"8749" MANY;

// A printable form of a parameter text: ASCII as it is, the rest as \uXXXX,
// long texts cut short.
inline std::string Printable(const std::wstring& text) {
  std::string out;
  for (wchar_t unit : text) {
    if (out.size() > 80) return out + "...";
    if (unit >= 32 && unit < 127) {
      out += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out;
}

}  // namespace vxqtest
