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
#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::host {

// The surrogates of UTF-16: a high one (U+D800-U+DBFF) followed by a low
// one (U+DC00-U+DFFF) is one character above U+FFFF; either alone is none.
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// The character a high and a low surrogate stand for together.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The index of the first unpaired surrogate of `text`, or npos.
std::size_t FindLoneSurrogate(std::u16string_view text);

// Appends the UTF-16 form of `bytes` to `out`. On malformed input returns
// false with `badOffset` set to the offset of the first byte that does not
// belong to a valid sequence; `out` then holds what came before it.
bool DecodeUtf8(std::string_view bytes, std::u16string& out, std::size_t& badOffset);

// The UTF-8 form of `text`.
std::string EncodeUtf8(std::u16string_view text);
// The same, appended to `out` (which keeps its buffer from call to call).
void AppendUtf8(std::u16string_view text, std::string& out);

// An ASCII string (the host's own messages) as UTF-16. Only for texts the
// host itself writes; bytes from elsewhere go through ShownBytes.
std::u16string Ascii(std::string_view text);

// Appends `number` in decimal digits to `out`.
void AppendDecimal(std::u16string& out, std::uint64_t number);

// Bytes from outside the host (a plug-in's export names, a quoted
// parameter) as a person should read them: the UTF-8 sequences as their
// characters, and every byte that does not belong to one as "\xNN" (two
// upper-case hex digits), so nothing is hidden and nothing is guessed.
std::u16string ShownBytes(std::string_view bytes);

// The longest start of `bytes` of at most `limit` bytes that cuts no UTF-8
// sequence in two: a cut that would fall inside a sequence moves back to
// where it starts. Bytes that are no sequence count one by one.
std::string_view CutUtf8(std::string_view bytes, std::size_t limit);

}  // namespace vxq::host
