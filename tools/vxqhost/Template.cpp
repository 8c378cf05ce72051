/*
 * Scans template text once from left to right and records where each macro keyword begins, where
 * its macro ends and how complete it is. FindMacros drives the scan and hands every start to a
 * Locator, which carries its line and column count on from the previous start. That works only
 * because the starts come in increasing order. A macro never runs past the end of its line.
 */
#include "Template.h"

namespace vxqhost {
namespace {

constexpr std::u16string_view kKeyword = u"%extrn(";

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Line and column of offsets met in increasing order, counted as it goes.
class Locator {
 public:
  explicit Locator(std::u16string_view text) : text_(text) {}

  void Locate(std::size_t offset, MacroSite& site) {
    for (; at_ < offset; ++at_) {
      const char16_t c = text_[at_];
      if (c == u'\n' || (c == u'\r' && !(at_ + 1 < text_.size() && text_[at_ + 1] == u'\n'))) {
        ++line_;
        column_ = 1;
      } else if (c == u'\r') {
        // the "\r" of "\r\n": the "\n" ends the line
      } else if (!(IsLowSurrogate(c) && at_ > 0 && IsHighSurrogate(text_[at_ - 1]))) {
        ++column_;
      }
    }
    site.line = line_;
    site.column = column_;
  }

 private:
  std::u16string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

}  // namespace

std::vector<MacroSite> FindMacros(std::u16string_view text) {
  std::vector<MacroSite> sites;
  Locator locator(text);
  std::size_t from = 0;
  for (std::size_t start; (start = text.find(kKeyword, from)) != std::u16string_view::npos;) {
    MacroSite site;
    site.begin = start;
    locator.Locate(start, site);
    const std::size_t idStart = start + kKeyword.size();

    std::size_t comma = idStart;
    while (comma < text.size() && text[comma] != u',' && text[comma] != u'(' &&
           text[comma] != u')' && !IsLineEnd(text[comma]))
      ++comma;
    if (comma == text.size() || text[comma] != u',') {
      site.form = MacroForm::kNoComma;
      site.end = comma < text.size() && text[comma] == u')' ? comma + 1 : comma;
      sites.push_back(site);
      // Going on right after the keyword, not at site.end, lets a macro inside the broken one be
      // found: "%extrn(%extrn(a,b)" gives kNoComma, then kComplete.
      from = idStart;
      continue;
    }

    // The keyword's "(" is open; find the ")" that closes it.
    std::size_t depth = 1;
    // In "%extrn(a,f(x),y)" the depth goes 1, 2, 1, 0, so params is "f(x),y". A line end met first
    // leaves it above 0.
    std::size_t close = comma + 1;
    for (; close < text.size() && !IsLineEnd(text[close]); ++close) {
      if (text[close] == u'(') ++depth;
      if (text[close] == u')' && --depth == 0) break;
    }
    if (depth != 0) {
      site.form = MacroForm::kUnclosed;
      site.end = close;
      sites.push_back(site);
      from = idStart;
      continue;
    }

    site.form = MacroForm::kComplete;
    site.end = close + 1;
    site.id = Trim(text.substr(idStart, comma - idStart));
    site.params = text.substr(comma + 1, close - comma - 1);
    sites.push_back(site);
    from = site.end;
  }
  return sites;
}

}  // namespace vxqhost
