#include "host/core/Template.h"

#include "host/core/Messages.h"
#include "host/core/TextPosition.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

constexpr std::u16string_view kKeyword = u"%extrn(";
constexpr std::size_t kNone = std::u16string_view::npos;

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A keyword found in the text: where it starts, the ")" that closes its
// "(" on the same line (kNone when there is none), and where its line ends.
struct Keyword {
  std::size_t start;
  std::size_t close;
  std::size_t lineEnd;
};

// Every keyword of the text with the ")" that closes it, in one pass. The
// ")" that closes a "(" is the first one after it at which the parentheses
// since it balance, which is where the usual pairing of parentheses on a
// stack puts it. Only keywords need their partner, so the stack holds the
// open keywords, each with the number of plain "(" still open above it.
void PairKeywords(std::u16string_view text, std::vector<Keyword>& keywords) {
  keywords.clear();
  struct Open {
    std::size_t keyword;  // index into `keywords`
    std::size_t plainAbove;
  };
  std::vector<Open> open;
  std::size_t plainBelow = 0;  // plain "(" open below every keyword, unused
  std::size_t lineFirst = 0;   // the first keyword of the current line
  auto endLine = [&](std::size_t at) {
    for (; lineFirst < keywords.size(); ++lineFirst) keywords[lineFirst].lineEnd = at;
    open.clear();
    plainBelow = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLineEnd(c)) {
      endLine(i);
    } else if (c == u'(') {
      const bool keyword = i + 1 >= kKeyword.size() &&
                           text.substr(i + 1 - kKeyword.size(), kKeyword.size()) == kKeyword;
      if (keyword) {
        keywords.push_back({i + 1 - kKeyword.size(), kNone, kNone});
        open.push_back({keywords.size() - 1, 0});
      } else if (open.empty()) {
        ++plainBelow;
      } else {
        ++open.back().plainAbove;
      }
    } else if (c == u')') {
      if (open.empty()) {
        if (plainBelow > 0) --plainBelow;
      } else if (open.back().plainAbove > 0) {
        --open.back().plainAbove;
      } else {
        keywords[open.back().keyword].close = i;
        open.pop_back();
      }
    }
  }
  endLine(text.size());
}

}  // namespace

std::vector<MacroSite> FindMacros(std::u16string_view text) {
  std::vector<MacroSite> sites;
  FindMacros(text, sites);
  return sites;
}

void FindMacros(std::u16string_view text, std::vector<MacroSite>& sites) {
  sites.clear();
  // The keywords in a list each thread keeps, as `sites` is kept.
  thread_local std::vector<Keyword> keywords;
  PairKeywords(text, keywords);
  sites.reserve(keywords.size());
  TextLocator locator(text);
  std::size_t from = 0;  // the search goes on from here
  for (const Keyword& keyword : keywords) {
    if (keyword.start < from) continue;  // inside a complete macro
    MacroSite site;
    site.begin = keyword.start;
    const TextPosition position = locator.Locate(keyword.start);
    site.line = position.line;
    site.column = position.column;
    const std::size_t idStart = keyword.start + kKeyword.size();

    // Every scan for a comma stops at the next keyword's "(" at the latest,
    // so together they read the text once.
    std::size_t comma = idStart;
    while (comma < text.size() && text[comma] != u',' && text[comma] != u'(' &&
           text[comma] != u')' && !IsLineEnd(text[comma]))
      ++comma;
    if (comma == text.size() || text[comma] != u',') {
      site.form = MacroForm::kNoComma;
      site.end = comma < text.size() && text[comma] == u')' ? comma + 1 : comma;
      sites.push_back(site);
      from = idStart;
      continue;
    }
    if (keyword.close == kNone) {
      site.form = MacroForm::kUnclosed;
      site.end = keyword.lineEnd;
      sites.push_back(site);
      from = idStart;
      continue;
    }
    site.form = MacroForm::kComplete;
    site.end = keyword.close + 1;
    site.id = Trim(text.substr(idStart, comma - idStart));
    site.params = text.substr(comma + 1, keyword.close - comma - 1);
    site.paramsColumn = site.column;
    for (std::size_t i = keyword.start; i <= comma; ++i)
      if (!IsLowSurrogate(text[i])) ++site.paramsColumn;  // a pair is one
    sites.push_back(site);
    from = site.end;
  }
}

IdentifierProblem WhyNeverNamed(std::u16string_view id) {
  if (id.empty()) return IdentifierProblem::kEmpty;
  if (id.find_first_of(u"\n\r") != std::u16string_view::npos) return IdentifierProblem::kLineEnd;
  if (id.find_first_of(u"()") != std::u16string_view::npos) return IdentifierProblem::kParenthesis;
  if (id.find(u',') != std::u16string_view::npos) return IdentifierProblem::kComma;
  if (Trim(id).size() != id.size()) return IdentifierProblem::kBlankAtEnd;
  return IdentifierProblem::kNone;
}

std::u16string NeverNamed(std::u16string_view id, IdentifierProblem problem) {
  std::u16string shown;
  for (const char16_t c : id)
    shown += c == u'\n' ? u"\\n" : c == u'\r' ? u"\\r" : c == u'\t' ? u"\\t" : std::u16string(1, c);
  const Msg why = problem == IdentifierProblem::kEmpty         ? Msg::kIdEmpty
                  : problem == IdentifierProblem::kLineEnd     ? Msg::kIdLineEnd
                  : problem == IdentifierProblem::kParenthesis ? Msg::kIdParenthesis
                  : problem == IdentifierProblem::kComma       ? Msg::kIdComma
                                                               : Msg::kIdBlankEdge;
  return Say(Msg::kNeverNamed, {shown, Say(why)});
}

}  // namespace vxq::host
