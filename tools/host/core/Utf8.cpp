#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendCodePoint(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 becomes 0xF600 here, which splits into 0x3D and 0x200, giving the pair D83D DE00.
    cp -= 0x10000;  // now 20 bits, split 10 + 10 over the surrogate pair
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Writes the UTF-8 form of `cp` at `at` and returns the end of what it wrote
// (1 to 4 bytes).
char* PutUtf8(char32_t cp, char* at) {
  if (cp < 0x80) {
    *at++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *at++ = static_cast<char>(0xC0 | (cp >> 6));
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *at++ = static_cast<char>(0xE0 | (cp >> 12));
    *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *at++ = static_cast<char>(0xF0 | (cp >> 18));
    *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return at;
}

}  // namespace

bool DecodeUtf8(std::string_view bytes, std::u16string& out, std::size_t& badOffset) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The sequence length and the smallest value it may carry (anything
    // below is an overlong form). C0, C1 and F5..FF never start one.
    std::size_t length = 0;
    char32_t cp = 0, smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07u, smallest = 0x10000;
    } else {
      badOffset = i;
      return false;
    }
    // The subtraction cannot wrap because i is below the size. A sequence cut off by the end is
    // reported at its lead byte.
    if (bytes.size() - i < length) {
      badOffset = i;
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (!IsContinuation(next)) {
        badOffset = i;
        return false;
      }
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // Some forms show themselves only once the value is put together: E0 80 80 gives 0, below
    // 0x800; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000, past the last code
    // point.
    if (cp < smallest || cp > 0x10FFFF || IsSurrogate(cp)) {
      badOffset = i;
      return false;
    }
    AppendCodePoint(cp, out);
    i += length;
  }
  return true;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  // Room for the longest form first, written through a pointer, then cut
  // to what was written: a unit takes at most 3 bytes (a surrogate pair, 2
  // units, takes 4; a lone surrogate, U+FFFD, 3).
  const std::size_t before = out.size();
  out.resize(before + 3 * text.size());
  char* const start = out.data() + before;
  char* at = start;
  // Pointers of its own into the text: the bytes written could alias
  // anything, and a length read back from memory after every byte costs as
  // much as the byte.
  const char16_t* unit = text.data();
  const char16_t* const end = unit + text.size();
  while (unit != end) {
    char32_t cp = *unit++;
    if (cp < 0x80) {
      *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *at++ = static_cast<char>(0xC0 | (cp >> 6));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      if (IsHighSurrogate(cp) && unit != end && IsLowSurrogate(*unit))
        cp = CombineSurrogates(cp, *unit++);
      else if (IsSurrogate(cp))
        cp = 0xFFFD;  // a lone surrogate
      at = PutUtf8(cp, at);
    }
  }
  out.resize(before + static_cast<std::size_t>(at - start));
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

std::size_t FindLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsSurrogate(text[i])) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

void AppendDecimal(std::u16string& out, std::uint64_t number) {
  char16_t digits[20];  // a 64-bit number has at most 20
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) out += digits[--count];
}

std::u16string ShownBytes(std::string_view bytes) {
  std::u16string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t bad = 0;
    if (DecodeUtf8(bytes, shown, bad)) break;
    // DecodeUtf8 appended what came before the bad byte.
    const auto byte = static_cast<unsigned char>(bytes[bad]);
    const char digits[] = "0123456789ABCDEF";
    shown += u"\\x";
    shown.push_back(static_cast<char16_t>(digits[byte >> 4]));
    shown.push_back(static_cast<char16_t>(digits[byte & 0xF]));
    // Drops just the one bad byte, so the rest of a broken sequence is tried afresh: E2 82 41
    // comes out as "\xE2\x82A". Each round shortens the input, which ends the loop.
    bytes.remove_prefix(bad + 1);
  }
  return shown;
}

std::string_view CutUtf8(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes;
  // The byte at the cut continues a sequence when it is a continuation
  // byte whose lead, at most three bytes back, starts a whole sequence that
  // reaches past the cut; the cut then moves back to that lead.
  std::size_t lead = limit;
  // The early return leaves limit below the size, so bytes[lead] can be read even at the cut
  // itself.
  while (lead > 0 && limit - lead < 3 && IsContinuation(static_cast<unsigned char>(bytes[lead])))
    --lead;
  const auto first = static_cast<unsigned char>(bytes[lead]);
  const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  std::u16string ignored;
  std::size_t bad = 0;
  // For the bytes 61 E2 82 AC and limit 3, lead walks back from 3 to 1; the sequence there ends at
  // 4, past the cut, and decodes, so only the byte 61 is kept. Were it malformed, the cut would
  // stay at 3.
  const bool straddles = lead < limit && lead + length > limit && lead + length <= bytes.size() &&
                         DecodeUtf8(bytes.substr(lead, length), ignored, bad);
  return bytes.substr(0, straddles ? lead : limit);
}

}  // namespace vxq::host
