// Reading a text a plug-in handed out, without trusting it. A host that
// reads up to the NUL runs off the end of the memory when the NUL is
// missing; this reader tries each page of the text before it reads it and
// stops at the first that cannot be read (WideTextReader_win32.cpp tells
// how), so a broken text is reported, not followed.
#pragma once

#include <string>

#include "vxq_abi.h"

namespace vxq::host {

// The longest text the host takes from a plug-in, in UTF-16 units.
constexpr std::size_t kLongestWideText = std::size_t{1} << 20;

// Copies the NUL-terminated UTF-16 string at `text` into `out`. False, with
// `fault` saying what is wrong, for a null pointer, an odd address, memory
// that is not readable, or a text longer than kLongestWideText units.
bool ReadWideText(const VXQ_WideChar* text, std::u16string& out, std::u16string& fault);

}  // namespace vxq::host
