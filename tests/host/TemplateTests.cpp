// Finding macros in a template, and expanding them: tables of templates
// with every site the scanner must report, a reference scanner written
// from the rules (plainly, in quadratic time) compared on random templates,
// and the expansion's promise that putting every answer back gives the
// template.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/core/AsciiCase.h"
#include "host/core/Expansion.h"
#include "host/core/Messages.h"
#include "host/core/Template.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

// A site as one readable string: form, line:column, [begin,end), and for a
// complete macro its identifier and parameters in brackets.
std::string Describe(const MacroSite& site) {
  const char* form = site.form == MacroForm::kComplete  ? "ok"
                     : site.form == MacroForm::kNoComma ? "nocomma"
                                                        : "unclosed";
  std::string out = std::string(form) + " " + std::to_string(site.line) + ":" +
                    std::to_string(site.column) + " [" + std::to_string(site.begin) + "," +
                    std::to_string(site.end) + ")";
  if (site.form == MacroForm::kComplete)
    out += " id[" + EncodeUtf8(site.id) + "] params[" + EncodeUtf8(site.params) + "]";
  return out;
}

std::vector<std::string> DescribeAll(std::u16string_view text) {
  std::vector<std::string> out;
  for (const MacroSite& site : FindMacros(text)) out.push_back(Describe(site));
  return out;
}

struct Case {
  const char16_t* text;
  std::vector<std::string> sites;
};

TEST(FindMacros, CutsMacrosOutAsTheRulesSay) {
  const Case cases[] = {
      {u"", {}},
      {u"no macro %extrn here", {}},
      {u"%extrn(aevum, 19.08.1983#days)", {"ok 1:1 [0,30) id[aevum] params[ 19.08.1983#days]"}},
      // Parentheses nest; spaces and tabs around the identifier go.
      {u"%extrn( \tEcho , f(x) (y))", {"ok 1:1 [0,25) id[Echo] params[ f(x) (y)]"}},
      // A macro inside the parameters belongs to them.
      {u"%extrn(a, %extrn(b, c))", {"ok 1:1 [0,23) id[a] params[ %extrn(b, c)]"}},
      // No comma before "(", ")" or the line's end.
      {u"%extrn(a) %extrn(b(c, d)", {"nocomma 1:1 [0,9)", "nocomma 1:11 [10,18)"}},
      {u"%extrn(ab\n,c)", {"nocomma 1:1 [0,9)"}},
      // An unclosed macro costs only itself; the search goes on after its
      // keyword and finds the macros inside it.
      {u"%extrn(a, (x %extrn(b, y) z", {"unclosed 1:1 [0,27)", "ok 1:14 [13,25) id[b] params[ y]"}},
      {u"%extrn(a, b\n%extrn(c, d)", {"unclosed 1:1 [0,11)", "ok 2:1 [12,24) id[c] params[ d]"}},
      // A ")" before the keyword changes nothing after it.
      {u") ) %extrn(a, b) )", {"ok 1:5 [4,16) id[a] params[ b]"}},
      // Lines end at LF, CRLF and a lone CR; a CR never closes a macro.
      {u"x\r\n%extrn(a,b)\r%extrn(c,d\r)",
       {"ok 2:1 [3,14) id[a] params[b]", "unclosed 3:1 [15,25)"}},
      // Columns count characters: a surrogate pair is one.
      {u"\U0001F600\U0001F600 %extrn(a,b)", {"ok 1:4 [5,16) id[a] params[b]"}},
      // The keyword is exact: case and a space matter; "%%extrn(" holds one.
      {u"%EXTRN(a,b) %extrn (a,b) %%extrn(a,b)", {"ok 1:27 [26,37) id[a] params[b]"}},
      // The text ends inside a macro.
      {u"%extrn(", {"nocomma 1:1 [0,7)"}},
      {u"%extrn(a,", {"unclosed 1:1 [0,9)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeAll(c.text), c.sites) << EncodeUtf8(c.text);
}

// The scanner as the rules say it, one macro at a time, each broken macro
// searched to its line's end: quadratic, plain, and independent of the
// pairing the real scanner does.
std::vector<std::string> ReferenceScan(std::u16string_view text) {
  const std::u16string_view keyword = u"%extrn(";
  auto lineEnd = [](char16_t c) { return c == u'\n' || c == u'\r'; };
  std::vector<std::string> out;
  std::size_t from = 0, line = 1, column = 1, counted = 0;
  for (std::size_t start; (start = text.find(keyword, from)) != std::u16string_view::npos;) {
    for (; counted < start; ++counted) {
      const char16_t c = text[counted];
      if (c == u'\n' || (c == u'\r' && !(counted + 1 < text.size() && text[counted + 1] == u'\n')))
        ++line, column = 1;
      else if (c != u'\r' && !(c >= 0xDC00 && c <= 0xDFFF && counted > 0 &&
                               text[counted - 1] >= 0xD800 && text[counted - 1] <= 0xDBFF))
        ++column;
    }
    MacroSite site;
    site.begin = start;
    site.line = line;
    site.column = column;
    const std::size_t idStart = start + keyword.size();
    std::size_t comma = idStart;
    while (comma < text.size() && text[comma] != u',' && text[comma] != u'(' &&
           text[comma] != u')' && !lineEnd(text[comma]))
      ++comma;
    from = idStart;
    if (comma == text.size() || text[comma] != u',') {
      site.form = MacroForm::kNoComma;
      site.end = comma < text.size() && text[comma] == u')' ? comma + 1 : comma;
    } else {
      std::size_t depth = 1, close = comma + 1;
      for (; close < text.size() && !lineEnd(text[close]); ++close) {
        if (text[close] == u'(') ++depth;
        if (text[close] == u')' && --depth == 0) break;
      }
      if (depth != 0) {
        site.form = MacroForm::kUnclosed;
        site.end = close;
      } else {
        std::u16string_view id = text.substr(idStart, comma - idStart);
        while (!id.empty() && (id.front() == u' ' || id.front() == u'\t')) id.remove_prefix(1);
        while (!id.empty() && (id.back() == u' ' || id.back() == u'\t')) id.remove_suffix(1);
        site.id = id;
        site.params = text.substr(comma + 1, close - comma - 1);
        site.end = close + 1;
        from = site.end;
      }
    }
    out.push_back(Describe(site));
  }
  return out;
}

TEST(FindMacros, AgreesWithTheReferenceOnRandomTemplates) {
  const std::u16string pieces[] = {u"%extrn(", u"%extrn(",    u"(",  u")",  u")",
                                   u",",       u" ",          u"id", u"\n", u"\r",
                                   u"\r\n",    u"\U0001F600", u"%"};
  std::mt19937 random(20070802);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(DescribeAll(text), ReferenceScan(text)) << EncodeUtf8(text);
  }
}

// Every identifier of up to four characters of an alphabet of the
// characters that matter to the scanner: WhyNeverNamed says kNone exactly
// when a macro written with it, with or without blanks around it, comes
// out of the scanner with that identifier.
TEST(WhyNeverNamed, AgreesWithTheScannerOnEveryShortIdentifier) {
  const char16_t alphabet[] = {u'a', u' ', u'\t', u',', u'(', u')', u'\n', u'\r', u'%', u'\u042F'};
  std::vector<std::u16string> ids = {u""};
  for (std::size_t from = 0, length = 0; length < 4; ++length) {
    const std::size_t to = ids.size();
    for (std::size_t i = from; i < to; ++i)
      for (const char16_t c : alphabet) ids.push_back(ids[i] + c);
    from = to;
  }
  for (const std::u16string& id : ids) {
    bool named = false;
    for (const std::u16string pad : {u"", u" ", u"\t "}) {
      const std::u16string text = u"%extrn(" + pad + id + pad + u", p)";
      for (const MacroSite& site : FindMacros(text))
        named = named || (site.form == MacroForm::kComplete && site.id == id);
    }
    // An empty identifier is written "%extrn(, p)" but names no plug-in:
    // the host refuses a plug-in without one.
    EXPECT_EQ(WhyNeverNamed(id) == IdentifierProblem::kNone, named && !id.empty())
        << EncodeUtf8(id);
  }
  const std::pair<std::u16string, IdentifierProblem> reasons[] = {
      {u"", IdentifierProblem::kEmpty},           {u"a\nb", IdentifierProblem::kLineEnd},
      {u"f(x)", IdentifierProblem::kParenthesis}, {u"a,b", IdentifierProblem::kComma},
      {u" echo", IdentifierProblem::kBlankAtEnd}, {u"echo\t", IdentifierProblem::kBlankAtEnd},
      {u"a b", IdentifierProblem::kNone},         {u"\u00A0echo", IdentifierProblem::kNone},
  };
  for (const auto& [id, problem] : reasons) EXPECT_EQ(WhyNeverNamed(id), problem) << EncodeUtf8(id);
}

TEST(NeverNamed, ShowsLineEndsAndTabsAsEscapesAndSaysWhy) {
  EXPECT_EQ(NeverNamed(u"a\tb\r\n", IdentifierProblem::kLineEnd),
            Say(Msg::kNeverNamed, {u"a\\tb\\r\\n", Say(Msg::kIdLineEnd)}));
  EXPECT_EQ(NeverNamed(u" echo", IdentifierProblem::kBlankAtEnd),
            Say(Msg::kNeverNamed, {u" echo", Say(Msg::kIdBlankEdge)}));
  EXPECT_EQ(NeverNamed(u"", IdentifierProblem::kEmpty),
            Say(Msg::kNeverNamed, {u"", Say(Msg::kIdEmpty)}));
}

TEST(AsciiLowered, LowersAsciiCapitalsAlone) {
  EXPECT_EQ(AsciiLowered(u"AeVUM-\u042F\u00C9z"), u"aevum-\u042F\u00C9z");
}

TEST(ExpandLines, CountsLinesFromTheTemplatesStart) {
  // Lines 7 and 8 of a template: "a" answers with a note, "b" has no answer.
  const std::u16string text = u"%extrn(a, 1)\r\nx %extrn(b, 2) %extrn(";
  std::vector<std::size_t> asked;
  const Expansion expansion = ExpandLines(text, 7, [&](const MacroSite& site) -> Answer {
    asked.push_back(site.line);
    if (site.id == u"a") return {u"A", u"", u"noted"};
    return {std::nullopt, u"no answer"};
  });
  EXPECT_EQ(expansion.text, u"A\r\nx %extrn(b, 2) %extrn(");
  EXPECT_EQ(asked, (std::vector<std::size_t>{7, 8}));
  ASSERT_EQ(expansion.expanded.size(), 1u);
  EXPECT_EQ(expansion.expanded[0].site.line, 7u);
  ASSERT_EQ(expansion.notes.size(), 1u);
  EXPECT_EQ(expansion.notes[0].site.line, 7u);
  ASSERT_EQ(expansion.unexpanded.size(), 2u);
  EXPECT_EQ(expansion.unexpanded[0].site.line, 8u);
  EXPECT_EQ(expansion.unexpanded[1].site.line, 8u);
  EXPECT_EQ(expansion.unexpanded[1].site.column, 16u);  // columns stay as they were
}

TEST(ReportLines, MergesUnexpandedMacrosAndNotesInTheTemplatesOrder) {
  const std::u16string text = u"%extrn(a, 1) %extrn(b, 2)\n%extrn(a, 3) %extrn(b, 4) %extrn(";
  const Expansion expansion = Expand(text, [](const MacroSite& site) -> Answer {
    if (site.id == u"a") return {u"A", u"", u"noted"};
    return {std::nullopt, u"no answer"};
  });
  ASSERT_EQ(expansion.notes.size(), 2u);
  ASSERT_EQ(expansion.unexpanded.size(), 3u);
  std::vector<std::u16string> lines;
  ReportLines(u"t", text, expansion, [&](std::u16string line) { lines.push_back(line); });
  const std::vector<std::u16string> expected = {
      DescribeNote(u"t", expansion.notes[0]),
      DescribeUnexpanded(u"t", text, expansion.unexpanded[0]),
      DescribeNote(u"t", expansion.notes[1]),
      DescribeUnexpanded(u"t", text, expansion.unexpanded[1]),
      DescribeUnexpanded(u"t", text, expansion.unexpanded[2]),
  };
  EXPECT_EQ(lines, expected);
}

TEST(Expand, AsksOnlyCompleteMacrosAndKeepsTheRestAsWritten) {
  const std::u16string text = u"a %extrn(x, 1) %extrn(y, 2) %extrn(x, 3 %extrn(x) z";
  std::vector<std::u16string> asked;
  std::u16string answer;
  const Expansion result = Expand(text, [&asked, &answer](const MacroSite& site) {
    asked.emplace_back(site.params);
    if (site.id == u"y") return Answer{std::nullopt, u"no plug-in has it"};
    answer = u"<" + std::u16string(site.params) + u">";
    return Answer{answer, {}};
  });
  EXPECT_EQ(asked, (std::vector<std::u16string>{u" 1", u" 2"}));
  EXPECT_EQ(result.text, u"a < 1> %extrn(y, 2) %extrn(x, 3 %extrn(x) z");
  ASSERT_EQ(result.unexpanded.size(), 3u);
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<arg>", text, result.unexpanded[0])),
            "<arg>:1:16: %extrn(y, 2) was not expanded: no plug-in has it");
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<arg>", text, result.unexpanded[1])),
            "<arg>:1:29: %extrn(x, 3 %extrn(x) z was not expanded: the closing \")\" is "
            "missing on this line");
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<arg>", text, result.unexpanded[2])),
            "<arg>:1:41: %extrn(x) was not expanded: there is no comma after the identifier, as in "
            "%extrn(aevum, 19.08.1983#days)");
  // An answer is never searched again, and a long macro is cut short.
  const std::u16string longMacro = u"%extrn(x, " + std::u16string(70, u'p') + u")";
  const Expansion again = Expand(longMacro, [](const MacroSite&) {
    return Answer{std::nullopt, u"none"};
  });
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<stdin>", longMacro, again.unexpanded[0])),
            "<stdin>:1:1: %extrn(x, " + std::string(50, 'p') + "... was not expanded: none");
  const Expansion answered = Expand(u"%extrn(x, y)", [](const MacroSite&) {
    return Answer{u"%extrn(x, y)", {}};
  });
  EXPECT_EQ(answered.text, u"%extrn(x, y)");
  EXPECT_TRUE(answered.unexpanded.empty());
}

}  // namespace
}  // namespace vxq::host
