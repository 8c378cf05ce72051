// CutToken and StripChars look at a machine word of bytes at a time, the
// last word of a text overlapping those before it, and a text shorter than
// a word as one word put together from its bytes. Every length around the
// word's size, every place of the character sought, and neighbours that a
// word-wide comparison can mistake for it (the code one above, bytes above
// 0x7F, NUL), against a byte-by-byte reference; and a cut that tells the
// next one what it saw against one that looks again.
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

// The cut that notes the first space: one look at each word finds both, so
// every place of each relative to the other (a second space after the
// first), in the same word and in words that overlap.
TEST(WordSearch, CutTokenNotesTheFirstSpaceOfTheToken) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t hashAt = 0; hashAt <= length; ++hashAt) {
      for (std::size_t spaceAt = 0; spaceAt <= length; ++spaceAt) {
        for (std::size_t secondSpace = spaceAt; secondSpace <= length; ++secondSpace) {
          for (const char filler : kFillers) {
            std::string text = TextOf(length, filler, ' ', spaceAt, secondSpace);
            if (hashAt < length) text[hashAt] = '#';  // over the space when both fall there
            std::string_view rest = text;
            std::size_t notedAt = 12345;
            const std::string_view token = vxq::CutToken(rest, '#', ' ', notedAt);
            const std::size_t end = std::min(text.find('#'), text.size());
            const std::string_view expectedToken(text.data(), end);
            ASSERT_EQ(token.data(), text.data());
            ASSERT_EQ(token.size(), end) << "length " << length << ", '#' at " << hashAt;
            ASSERT_EQ(rest.data(), text.data() + std::min(end + 1, text.size()));
            ASSERT_EQ(rest.data() + rest.size(), text.data() + text.size());
            ASSERT_EQ(notedAt, std::min(expectedToken.find(' '), end))
                << "length " << length << ", '#' at " << hashAt << ", ' ' at " << spaceAt
                << ", filler " << static_cast<int>(filler);
            // Stripping from the noted place is stripping the whole token.
            std::string once(token), again(token);
            ASSERT_EQ(vxq::StripChars(once, " ", once.data(), notedAt),
                      vxq::StripChars(again, " ", again.data()));
          }
        }
      }
    }
  }
}

// A cut that carries what its look saw to the next cut: the second cut's
// token, rest and noted space are those of a cut that looks afresh, with
// "#", a space or another low byte anywhere after the first "#" (or none),
// over every filler.
TEST(WordSearch, ACarriedCutCutsAsAFreshOne) {
  for (std::size_t length = 0; length <= 25; ++length) {
    for (std::size_t hashAt = 0; hashAt <= length; ++hashAt) {
      for (std::size_t laterAt = hashAt + 1; laterAt <= length + 1; ++laterAt) {
        for (const char later : {'#', ' ', '!', '$', '\0'}) {
          for (const char filler : kFillers) {
            std::string text(length, filler);
            if (hashAt < length) text[hashAt] = '#';
            if (laterAt < length) text[laterAt] = later;
            vxq::CutText carried{text};
            std::size_t notedAt = 0;
            vxq::CutToken(carried, '#', ' ', notedAt);
            const std::string_view token = vxq::CutToken(carried, '#', ' ', notedAt);

            std::string_view fresh = text;
            std::size_t freshNotedAt = 0;
            vxq::CutToken(fresh, '#', ' ', freshNotedAt);
            const std::string_view freshToken = vxq::CutToken(fresh, '#', ' ', freshNotedAt);
            ASSERT_EQ(token.data(), freshToken.data());
            ASSERT_EQ(token.size(), freshToken.size())
                << "length " << length << ", '#' at " << hashAt << ", " << static_cast<int>(later)
                << " at " << laterAt << ", filler " << static_cast<int>(filler);
            ASSERT_EQ(carried.rest.data(), fresh.data());
            ASSERT_EQ(carried.rest.size(), fresh.size());
            ASSERT_EQ(notedAt, freshNotedAt);
          }
        }
      }
    }
  }
}

// The macro's parameters in their common forms: the cut at "#" sees that
// the command holds neither "#" nor a space, so the next cut needs no look.
TEST(WordSearch, TheDateCutClearsTheCommandOfTheCommonForms) {
  for (const std::string_view params :
       {"19.08.1983#days", "29.02.1984#daysleft", "01.01.2030#leftex", "1.1.2030#left"}) {
    vxq::CutText text{params};
    std::size_t notedAt = 0;
    vxq::CutToken(text, '#', ' ', notedAt);
    EXPECT_TRUE(text.clear) << params;
  }
}

}  // namespace
