// CutToken and StripChars look at a machine word of bytes at a time, the
// last word of a text overlapping those before it. Every length around the
// word's size, every place of the character sought, and neighbours that a
// word-wide comparison can mistake for it (the code one above, bytes above
// 0x7F, NUL), against a byte-by-byte reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "CommProc/CommProc.h"

namespace {

// Texts of `length` bytes of `filler`, with `sought` at `at` (none when
// `at` is past the end) and again at `second`.
std::string TextOf(std::size_t length, char filler, char sought, std::size_t at,
                   std::size_t second) {
  std::string text(length, filler);
  if (at < length) text[at] = sought;
  if (second < length) text[second] = sought;
  return text;
}

constexpr char kFillers[] = {'a', '$', '!', '\0', '\x80', '\xA3', '\xFF', '\x01', '\xA0'};

TEST(WordSearch, CutTokenFindsTheFirstDelimiterWhereverItStands) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (std::size_t second = at; second <= length; ++second) {
        for (const char filler : kFillers) {
          const std::string text = TextOf(length, filler, '#', at, second);
          std::string_view rest = text;
          const std::string_view token = vxq::CutToken(rest, '#');
          const std::size_t expected = std::min(text.find('#'), text.size());
          ASSERT_EQ(token.data(), text.data()) << length << " " << at;
          ASSERT_EQ(token.size(), expected) << "length " << length << ", '#' at " << at
                                            << ", filler " << static_cast<int>(filler);
          ASSERT_EQ(rest.data(), text.data() + std::min(expected + 1, text.size()));
          ASSERT_EQ(rest.data() + rest.size(), text.data() + text.size());
        }
      }
    }
  }
}

TEST(WordSearch, StripCharsRemovesEverySpaceInPlaceAndIntoAnotherBuffer) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (std::size_t second = at; second <= length; ++second) {
        for (const char filler : {'1', '!', '\0', '\xA0', '\x21'}) {
          const std::string text = TextOf(length, filler, ' ', at, second);
          std::string expected;
          for (const char c : text) {
            if (c != ' ') expected += c;
          }
          std::string inPlace = text;
          ASSERT_EQ(vxq::StripChars(inPlace, " ", inPlace.data()), expected)
              << "length " << length << ", spaces at " << at << " and " << second;
          std::string other(text.size(), 'x');
          const std::string_view written = vxq::StripChars(text, " ", other.data());
          ASSERT_EQ(written.data(), other.data());
          ASSERT_EQ(written, expected);
        }
      }
    }
  }
}

}  // namespace
