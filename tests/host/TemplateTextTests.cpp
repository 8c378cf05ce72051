// A template's bytes read as text: UTF-8 accepted and refused byte for
// byte, where a refusal is reported (line and column, counted as messages
// count them), and a NUL refused wherever it stands.
#include <gtest/gtest.h>

#include <string>

#include "host/core/TemplateText.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

struct Case {
  std::string bytes;
  std::u16string text;  // when readable
  std::string refusal;  // "LINE:COLUMN: WHY" when not
};

std::string Outcome(const std::string& bytes, std::u16string& text) {
  const std::optional<Unreadable> bad = DecodeTemplate(bytes, text);
  if (!bad) return {};
  return std::to_string(bad->position.line) + ":" + std::to_string(bad->position.column) + ": " +
         EncodeUtf8(bad->why);
}

TEST(DecodeTemplate, ReadsUtf8AndRefusesEverythingElseWithItsPlace) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"", u"", ""},
      {"plain", u"plain", ""},
      {"\xEF\xBB\xBFok", u"ok", ""},                    // the byte-order mark goes
      {"\xD0\xAF \xE2\x82\xAC", u"\u042F \u20AC", ""},  // "Я €": two and three bytes
      {"\xF0\x9F\x98\x80", u"\U0001F600", ""},          // four bytes, a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", ""},          // the last code point
      {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF", ""},      // only the first mark goes
      // Overlong forms, surrogates, beyond U+10FFFF, bytes that start nothing.
      {"ab\xC0\x80", u"", "1:3: invalid UTF-8 (byte 2)"},
      {"\xC1\xBF", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xE0\x80\x80", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xF0\x80\x80\x80", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xED\xA0\x80", u"", "1:1: invalid UTF-8 (byte 0)"},  // U+D800
      {"\xED\xBF\xBF", u"", "1:1: invalid UTF-8 (byte 0)"},  // U+DFFF
      {"\xF4\x90\x80\x80", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xF5\x80\x80\x80", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\x80", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xFF", u"", "1:1: invalid UTF-8 (byte 0)"},
      // Cut off: by the end, by a byte that does not continue.
      {"x\xD0", u"", "1:2: invalid UTF-8 (byte 1)"},
      {"x\xE2\x82", u"", "1:2: invalid UTF-8 (byte 1)"},
      {"\xF0\x9F\x98", u"", "1:1: invalid UTF-8 (byte 0)"},
      {"\xE2\x82x", u"", "1:1: invalid UTF-8 (byte 0)"},
      // The place counts lines (LF, CRLF, a lone CR) and characters, the
      // byte counts the mark too.
      {"\xEF\xBB\xBF"
       "a\r\nb\rc\n\xF0\x9F\x98\x80z\xFF",
       u"", "4:3: invalid UTF-8 (byte 15)"},
      // A NUL would cut a plug-in's parameters: refused wherever it stands.
      {"\0"s, u"", "1:1: the template contains a NUL character (byte 0)"},
      {"%extrn(aevum, 19.08.1983#days\0junk)\n"s, u"",
       "1:30: the template contains a NUL character (byte 29)"},
      {"\xEF\xBB\xBFok\n\xD0\xAF\0"s, u"", "2:2: the template contains a NUL character (byte 8)"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"left over";
    EXPECT_EQ(Outcome(c.bytes, text), c.refusal) << testing::PrintToString(c.bytes);
    if (c.refusal.empty()) {
      EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(CheckTemplate, RefusesANulInATextFromTheCommandLine) {
  EXPECT_FALSE(CheckTemplate(u"fine\nand fine"));
  const std::optional<Unreadable> bad = CheckTemplate(std::u16string(u"ab\n\U0001F600c\0d", 8));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->position.line, 2u);
  EXPECT_EQ(bad->position.column, 3u);
}

TEST(EncodeUtf8, WritesPairsAsOneCodePointAndALoneSurrogateAsTheReplacement) {
  EXPECT_EQ(EncodeUtf8(u"\u042F\U0001F600"), "\xD0\xAF\xF0\x9F\x98\x80");
  EXPECT_EQ(EncodeUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(EncodeUtf8(u"x" + std::u16string(1, u'\xDC00')), "x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vxq::host
