// The reader of vxqhost's JSON lines: the records it writes read back
// field by field, and every line that is not exactly one flat object of
// strings and integers refused, never half read.
#include <gtest/gtest.h>

#include "vxqpreview/core/JsonReader.h"

namespace vxq::preview {
namespace {

TEST(JsonLine, ReadsTheRecordsVxqhostWrites) {
  // {"kind":"text","text":"Я прожил 8749 дней.\n"}
  const auto text = ReadJsonLine(
      "{\"kind\":\"text\",\"text\":\"\xD0\xAF \xD0\xBF\xD1\x80\xD0\xBE\xD0\xB6\xD0\xB8\xD0\xBB "
      "8749 "
      "\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB9.\\n\"}");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(u"kind"), u"text");
  EXPECT_EQ(text->Text(u"text"),
            u"\u042f \u043f\u0440\u043e\u0436\u0438\u043b 8749 \u0434\u043d\u0435\u0439.\n");

  const auto finding = ReadJsonLine(
      R"j({"kind":"unexpanded","file":"<stdin>","line":2,"column":17,)j"
      R"j("macro":"%extrn(aevum, 31.02.2000#days)","plugin":"vxqaevum.vxq","message":"a \"b\" \\ c"})j");
  ASSERT_TRUE(finding);
  EXPECT_EQ(finding->Number(u"line"), 2);
  EXPECT_EQ(finding->Number(u"column"), 17);
  EXPECT_EQ(finding->Text(u"macro"), u"%extrn(aevum, 31.02.2000#days)");
  EXPECT_EQ(finding->Text(u"message"), u"a \"b\" \\ c");
  EXPECT_EQ(finding->fields.size(), 7u);
  EXPECT_EQ(finding->fields[0].name, u"kind");
  // A string is no number and a number no string.
  EXPECT_FALSE(finding->Number(u"macro"));
  EXPECT_FALSE(finding->Text(u"line"));
  EXPECT_FALSE(finding->Text(u"missing"));

  const auto end = ReadJsonLine("{\"kind\":\"end\",\"status\":0}");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->Number(u"status"), 0);
}

TEST(JsonLine, EscapesSpacesAndNumbersAsJsonHasThem) {
  const struct {
    const char* line;
    std::u16string text;
  } strings[] = {
      {R"j({"s":"\"\\\/\b\f\n\r\t"})j", u"\"\\/\b\f\n\r\t"},
      {R"j({"s":"\u0000\u001f"})j", std::u16string(u"\0\x1f", 2)},
      {R"j({"s":"\u0434\u0410"})j", u"\u0434\u0410"},
      {R"j({"s":"\uD83D\uDE00"})j", u"\U0001F600"},     // a pair: one character
      {"{\"s\":\"\xF0\x9F\x98\x80\"}", u"\U0001F600"},  // the same as UTF-8
      {R"j({"s":"a\uD800b"})j",
       u"a\xD800"
       u"b"},                           // a lone surrogate, kept
      {" { \"s\" : \"x\" } \r", u"x"},  // white space between tokens
      {R"j({"s":""})j", u""},
  };
  for (const auto& row : strings) {
    const auto object = ReadJsonLine(row.line);
    ASSERT_TRUE(object) << row.line;
    EXPECT_EQ(object->Text(u"s"), row.text) << row.line;
  }
  const struct {
    const char* line;
    std::int64_t number;
  } numbers[] = {
      {R"j({"n":0})j", 0},
      {R"j({"n":-0})j", 0},
      {R"j({"n":30})j", 30},
      {R"j({"n":-17})j", -17},
      {R"j({"n":9223372036854775807})j", INT64_MAX},
      {R"j({"n":-9223372036854775808})j", INT64_MIN},
  };
  for (const auto& row : numbers) {
    const auto object = ReadJsonLine(row.line);
    ASSERT_TRUE(object) << row.line;
    EXPECT_EQ(object->Number(u"n"), row.number) << row.line;
  }
  EXPECT_TRUE(ReadJsonLine("{}"));
}

TEST(JsonLine, RefusesEveryLineThatIsNotOneFlatObject) {
  const char* const lines[] = {
      "",
      "vxqhost: unknown option --json",  // a text message
      "Press Enter to close this window.",
      "{",
      "}",
      "{\"kind\":\"text\"",    // cut short
      "{\"kind\":\"text\",}",  // a trailing comma
      "{\"kind\" \"text\"}",   // no colon
      "{kind:\"text\"}",       // a name without quotes
      "{\"kind\":'text'}",
      "{\"a\":1}{\"b\":2}",  // two objects
      "{\"a\":1} x",
      "[1,2]",
      "\"text\"",
      "{\"a\":{\"b\":1}}",  // nested
      "{\"a\":[1]}",
      "{\"a\":true}",
      "{\"a\":null}",
      "{\"a\":1.5}",
      "{\"a\":1e3}",
      "{\"a\":01}",
      "{\"a\":-}",
      "{\"a\":+1}",
      "{\"a\":9223372036854775808}",  // beyond 64 bits
      "{\"a\":-9223372036854775809}",
      "{\"a\":1,\"a\":2}",  // a name twice
      "{\"a\":\"x\ty\"}",   // a raw control character
      "{\"a\":\"x\\qy\"}",  // no such escape
      "{\"a\":\"\\u12G4\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":\"\xFF\"}",          // not UTF-8
      "{\"a\":\"\xC0\xAF\"}",      // an overlong form
      "{\"a\":\"\xED\xA0\x80\"}",  // a surrogate written as UTF-8
      "{\"a\":\"x}",
  };
  for (const char* line : lines) EXPECT_FALSE(ReadJsonLine(line)) << line;
  // A NUL is no white space.
  EXPECT_FALSE(ReadJsonLine(std::string_view("{}\0", 3)));
}

}  // namespace
}  // namespace vxq::preview
