// Win32 takes wchar_t, the host keeps char16_t: the same 16-bit units, so
// a text of the host is handed to a Win32 call as it is.
#pragma once

#include <string>

namespace vxq::host {

inline const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace vxq::host
