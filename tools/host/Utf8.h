// UTF-8 at the host's edges. Templates and everything the host prints are
// UTF-8; the plug-ins and Windows speak UTF-16. Portable: no <windows.h>.
//
// Decoding is strict (RFC 3629): overlong forms, encoded surrogates, values
// above U+10FFFF and cut-off sequences are rejected, so that a template the
// host cannot read faithfully is refused instead of silently changed.
// Encoding never fails: a lone surrogate, which has no UTF-8 form, is written
// as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vxq::host {

// Appends the UTF-16 form of `bytes` to `out`. On malformed input returns
// false with `badOffset` set to the offset of the first byte that does not
// belong to a valid sequence; `out` then holds what came before it.
bool DecodeUtf8(std::string_view bytes, std::u16string& out, std::size_t& badOffset);

// The UTF-8 form of `text`.
std::string EncodeUtf8(std::u16string_view text);

// An ASCII string (the host's own messages) as UTF-16.
std::u16string Ascii(std::string_view text);

}  // namespace vxq::host
