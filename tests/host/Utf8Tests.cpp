// Bytes from outside the host shown to a person, and texts cut to a
// length: no character is ever split, and no byte is hidden or turned
// into another character.
#include <gtest/gtest.h>

#include <string>

#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

TEST(FindLoneSurrogate, FindsTheFirstHalfOfAPairThatHasNoOtherHalf) {
  const struct {
    std::u16string text;
    std::size_t lone;
  } cases[] = {
      {u"", std::u16string::npos},
      {u"\u042F\U0001F600", std::u16string::npos},  // a pair is no lone surrogate
      {u"a\xD83D", 1},                              // a high one at the end
      {u"a\xDE00"
       u"b",
       1},                         // a low one first
      {u"\xD83D\xD83D\xDE00", 0},  // a high one before a whole pair
      {u"\U0001F600\xDE00", 2},    // a low one after a whole pair
  };
  for (const auto& c : cases) EXPECT_EQ(FindLoneSurrogate(c.text), c.lone);
}

// Every length of form, the edges between them, and the surrogates: a
// pair is one character of four bytes, either half alone is U+FFFD.
TEST(EncodeUtf8, EachCharacterInItsShortestFormAndALoneSurrogateAsReplacement) {
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"a\u007F", "a\x7F"},
      {u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
      {u"\u042F", "\xD0\xAF"},  // Я
      {u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                      // a pair
      {u"a\xD83D", "a\xEF\xBF\xBD"},                            // a high one at the end
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // the halves the wrong way round
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // a high one before a pair
      {u"\xDE00z", "\xEF\xBF\xBDz"},                            // a low one first
      {u"\u20AC\u20AC\u20AC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},  // 3 bytes a unit, the most
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeUtf8(c.text), c.utf8) << c.utf8;
    // Appended after what a buffer holds already, which stays as it was.
    std::string kept = "kept";
    AppendUtf8(c.text, kept);
    EXPECT_EQ(kept, "kept" + c.utf8) << c.utf8;
  }
}

TEST(ShownBytes, ShowsUtf8AsTextAndEveryOtherByteAsItsHexValue) {
  const struct {
    std::string bytes;
    std::u16string shown;
  } cases[] = {
      {"", u""},
      {"VXQ_Process", u"VXQ_Process"},
      {"\xD0\xAF\xD0\xAF", u"\u042F\u042F"},  // "ЯЯ"
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},  // four bytes, a surrogate pair
      {"\xFF", u"\\xFF"},                     // no sign extension: not U+FFFF
      {"a\x80"
       "b",
       u"a\\x80b"},                                   // a lone continuation byte
      {"\xD0", u"\\xD0"},                             // a sequence cut off at the end
      {"\xD0\xAF\xD0", u"\u042F\\xD0"},               // ... after a whole one
      {"\xC0\x80", u"\\xC0\\x80"},                    // an overlong NUL: two bad bytes
      {"\xED\xA0\x80", u"\\xED\\xA0\\x80"},           // an encoded surrogate
      {"\xE4\xED\xE5\xE9", u"\\xE4\\xED\\xE5\\xE9"},  // code page 1251 text
  };
  for (const auto& c : cases) EXPECT_EQ(ShownBytes(c.bytes), c.shown) << c.bytes;
}

TEST(CutUtf8, CutsAtTheLimitOrBeforeTheCharacterItWouldSplit) {
  const std::string ya = "\xD0\xAF";             // 2 bytes
  const std::string euro = "\xE2\x82\xAC";       // 3 bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // 4 bytes
  const struct {
    std::string bytes;
    std::size_t limit;
    std::string cut;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abcd", 2, "ab"},
      {"a" + ya, 2, "a"},  // the limit falls inside "Я"
      {"a" + ya, 3, "a" + ya},
      {euro + euro, 4, euro},
      {euro + euro, 5, euro},
      {smile, 3, ""},
      {smile + "x", 4, smile},
      // Bytes that are no sequence are cut like any other byte.
      {"ab\x80\x80\x80\x80", 4, "ab\x80\x80"},
      {"a\xD0"
       "bc",
       2, "a\xD0"},
      {"a\xE2\x82", 2, "a\xE2"},  // a sequence cut off at the end is no character
  };
  for (const auto& c : cases) {
    const std::string_view cut = CutUtf8(c.bytes, c.limit);
    EXPECT_EQ(cut, c.cut) << c.bytes << " at " << c.limit;
    EXPECT_LE(cut.size(), c.limit);
  }
  // 199 bytes of "Я" after a one-byte start: never half a letter.
  std::string long_text = "\"";
  for (int i = 0; i < 150; ++i) long_text += ya;
  const std::string_view cut = CutUtf8(long_text, 199);
  std::u16string decoded;
  std::size_t bad = 0;
  EXPECT_EQ(cut.size(), 199u);
  EXPECT_TRUE(DecodeUtf8(cut, decoded, bad));
}

}  // namespace
}  // namespace vxq::host
