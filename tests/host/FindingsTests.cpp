// The records programs read (vxqhost --json): the JSON strings, one object
// per finding with the fields that apply, the text split into its lines,
// and the text lines people read made from the same findings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Findings.h"
#include "host/core/JsonLine.h"
#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

TEST(JsonEscaped, EscapesQuotesControlsAndLoneSurrogatesAndKeepsTheRest) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"plain", u"plain"},
      {u"a\"b\\c", u"a\\\"b\\\\c"},
      {u"\n\r\t", u"\\u000A\\u000D\\u0009"},
      {std::u16string(1, u'\0') + u"\x1F\x7F", u"\\u0000\\u001F\x7F"},
      // "Я прожил", kept as they are; "/" needs no escape.
      {u"\u042F \u043F\u0440\u043E\u0436\u0438\u043B/", u"\u042F \u043F\u0440\u043E\u0436\u0438\u043B/"},
      // A pair stays; a half of one alone, at either end or in the middle, is escaped.
      {u"\xD83D\xDE00", u"\xD83D\xDE00"},
      {u"\xD83D", u"\\uD83D"},
      {u"x\xDE00y", u"x\\uDE00y"},
      {u"\xDE00\xD83D", u"\\uDE00\\uD83D"},
      {u"\xD83D\xD83D\xDE00", u"\\uD83D\xD83D\xDE00"},
  };
  for (const auto& [text, escaped] : cases) {
    const std::u16string got = JsonEscaped(text);
    EXPECT_EQ(got, escaped) << EncodeUtf8(escaped);
    // Well-formed whatever came in: its UTF-8 is valid.
    EXPECT_EQ(FindLoneSurrogate(got), std::u16string::npos) << EncodeUtf8(escaped);
  }
}

TEST(JsonLine, KindFirstThenTheFieldsInOrderOnOneLine) {
  EXPECT_EQ(JsonLine(u"end").Number(u"status", 130).Done(), u"{\"kind\":\"end\",\"status\":130}\n");
  EXPECT_EQ(JsonLine(u"plugin").Text(u"file", u"a b.vxq").Text(u"id", u"x\"y").Done(),
            u"{\"kind\":\"plugin\",\"file\":\"a b.vxq\",\"id\":\"x\\\"y\"}\n");
}

TEST(FindingJson, WritesOnlyTheFieldsThatApply) {
  const Finding unexpanded{.kind = FindingKind::kUnexpanded,
                           .file = u"<arg>",
                           .line = 1,
                           .column = 7,
                           .macro = u"%extrn(aevum, 31.02.2000#days)",
                           .plugin = u"vxqaevum.vxq",
                           .message = u"why"};
  const Finding warning{
      .kind = FindingKind::kWarning, .plugin = u"broken.vxq", .message = u"does not load"};
  const Finding error{.kind = FindingKind::kError, .message = u"interrupted"};
  const Finding waiting{.kind = FindingKind::kWaiting,
                        .file = u"t.txt",
                        .line = 3,
                        .column = 2,
                        .macro = u"%extrn(hang, x)",
                        .plugin = u"hang.vxq",
                        .limit = 30};
  const std::pair<Finding, const char16_t*> cases[] = {
      {unexpanded,
       u"{\"kind\":\"unexpanded\",\"file\":\"<arg>\",\"line\":1,\"column\":7,"
       u"\"macro\":\"%extrn(aevum, 31.02.2000#days)\",\"plugin\":\"vxqaevum.vxq\","
       u"\"message\":\"why\"}\n"},
      {warning, u"{\"kind\":\"warning\",\"plugin\":\"broken.vxq\",\"message\":\"does not load\"}\n"},
      {error, u"{\"kind\":\"error\",\"message\":\"interrupted\"}\n"},
      {waiting,
       u"{\"kind\":\"waiting\",\"plugin\":\"hang.vxq\",\"file\":\"t.txt\",\"line\":3,"
       u"\"column\":2,\"macro\":\"%extrn(hang, x)\",\"limit\":30}\n"},
  };
  for (const auto& [finding, json] : cases) EXPECT_EQ(FindingJson(finding), json);
  // The text line of the same finding: its place, when it has one, before it.
  EXPECT_EQ(FindingText(unexpanded), u"<arg>:1:7: why");
  EXPECT_EQ(FindingText(warning), u"does not load");
}

TEST(TextJson, OneRecordPerLineWithItsLineEnd) {
  EXPECT_EQ(TextJson(u""), u"");
  EXPECT_EQ(TextJson(u"a\nb\r\nc\rd"),
            u"{\"kind\":\"text\",\"text\":\"a\\u000A\"}\n"
            u"{\"kind\":\"text\",\"text\":\"b\\u000D\\u000A\"}\n"
            u"{\"kind\":\"text\",\"text\":\"c\\u000D\"}\n"
            u"{\"kind\":\"text\",\"text\":\"d\"}\n");
  EXPECT_EQ(TextJson(u"\n\n"), u"{\"kind\":\"text\",\"text\":\"\\u000A\"}\n"
                               u"{\"kind\":\"text\",\"text\":\"\\u000A\"}\n");
}

// One expansion's findings: a macro a plug-in took and did not answer, an
// identifier none has, a misspelt keyword, a broken macro, and a note, in
// the order of the template; the text lines are those the text output had.
TEST(ExpansionFindings, KindsPlacesAndPluginsInTheTemplatesOrder) {
  SetLanguage(Language::kEnglish);
  const std::u16string text =
      u"\xD83D\xDE00 %extrn(a, no) %extrn(b, x)\n%EXTRN(a, y) %extrn(a, note) %extrn(a, open";
  const Expansion expansion = Expand(text, [](const MacroSite& site) -> Answer {
    if (site.id == u"b") return {std::nullopt, u"nobody has b"};
    if (site.params == u" note") return {u"N", {}, u"a note", u"a.vxq"};
    return {std::nullopt, u"a.vxq has no answer to it", {}, u"a.vxq"};
  });
  const std::vector<Finding> findings = ExpansionFindings(u"<arg>", text, expansion);
  struct Expected {
    FindingKind kind;
    std::size_t line, column;
    const char16_t* macro;
    const char16_t* plugin;
  };
  const Expected expected[] = {
      {FindingKind::kUnexpanded, 1, 3, u"%extrn(a, no)", u"a.vxq"},  // the pair is one column
      {FindingKind::kNearMiss, 1, 17, u"%extrn(b, x)", u""},
      {FindingKind::kNearMiss, 2, 1, u"%EXTRN(a, y)", u""},
      {FindingKind::kNote, 2, 14, u"%extrn(a, note)", u"a.vxq"},
      {FindingKind::kUnexpanded, 2, 30, u"%extrn(a, open", u""},
  };
  std::vector<std::u16string> lines;
  ReportLines(u"<arg>", text, expansion, [&](std::u16string line) { lines.push_back(line); });
  ASSERT_EQ(findings.size(), lines.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    EXPECT_EQ(FindingText(findings[i]), lines[i]);
    EXPECT_EQ(findings[i].file, u"<arg>");
    if (i >= std::size(expected)) continue;
    EXPECT_EQ(findings[i].kind, expected[i].kind) << i;
    EXPECT_EQ(findings[i].line, expected[i].line) << i;
    EXPECT_EQ(findings[i].column, expected[i].column) << i;
    EXPECT_EQ(findings[i].macro, expected[i].macro) << i;
    EXPECT_EQ(findings[i].plugin, expected[i].plugin) << i;
  }
  EXPECT_EQ(findings.size(), std::size(expected));
  // Visited in one Finding and appended one after another to one buffer,
  // as the host reports them: each as it is alone, nothing left over from
  // the one before.
  std::u16string records, textLines, aloneRecords, aloneLines;
  std::size_t visited = 0;
  VisitExpansionFindings(u"<arg>", text, expansion, [&](const Finding& finding) {
    ASSERT_LT(visited, findings.size());
    EXPECT_EQ(FindingJson(finding), FindingJson(findings[visited++]));
    AppendFindingJson(records, finding);
    AppendFindingLine(textLines, finding);
  });
  for (const Finding& finding : findings) {
    aloneRecords += FindingJson(finding);
    aloneLines += FindingText(finding) + u"\n";
  }
  EXPECT_EQ(visited, findings.size());
  EXPECT_EQ(EncodeUtf8(records), EncodeUtf8(aloneRecords));
  EXPECT_EQ(EncodeUtf8(textLines), EncodeUtf8(aloneLines));
}

}  // namespace
}  // namespace vxq::host
