#include "host/core/NearMiss.h"

#include "host/core/AsciiCase.h"
#include "host/core/Nearest.h"
#include "host/core/TextPosition.h"

namespace vxq::host {
namespace {

constexpr std::u16string_view kWord = u"extrn";
// Longer words are not a slip of the keyword (two edits at most).
constexpr std::size_t kLongestWord = kWord.size() + 2;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

}  // namespace

std::vector<NearMiss> FindNearMisses(std::u16string_view text) {
  std::vector<NearMiss> misses;
  TextLocator locator(text);
  // The first ")" or line end after the last near miss's "(": the misses
  // come in the order of the text, so it only ever moves on, and finding
  // every end reads the text once.
  std::size_t stop = 0;
  for (std::size_t at = text.find(u'%'); at != std::u16string_view::npos;
       at = text.find(u'%', at + 1)) {
    std::size_t wordEnd = at + 1;
    while (wordEnd < text.size() && wordEnd - at - 1 <= kLongestWord &&
           IsAsciiLetter(text[wordEnd]))
      ++wordEnd;
    const std::u16string_view word = text.substr(at + 1, wordEnd - at - 1);
    if (word.empty() || word.size() > kLongestWord) continue;
    std::size_t open = wordEnd;
    while (open < text.size() && (text[open] == u' ' || text[open] == u'\t')) ++open;
    if (open == text.size() || text[open] != u'(') continue;
    const bool spaced = open != wordEnd;
    NearMiss miss{};
    if (word == kWord) {
      if (!spaced) continue;  // the keyword itself
      miss.kind = NearMissKind::kKeywordSpace;
    } else if (SameIgnoringAsciiCase(word, kWord)) {
      miss.kind = NearMissKind::kKeywordCase;
    } else if (const std::u16string_view keyword[] = {kWord}; Nearest(word, keyword)) {
      miss.kind = NearMissKind::kKeywordSpelling;
    } else {
      continue;
    }
    miss.begin = at;
    if (stop <= open) {
      stop = open + 1;
      while (stop < text.size() && !IsLineEnd(text[stop]) && text[stop] != u')') ++stop;
    }
    miss.end = stop < text.size() && text[stop] == u')' ? stop + 1 : stop;
    const TextPosition position = locator.Locate(at);
    miss.line = position.line;
    miss.column = position.column;
    misses.push_back(miss);
    at = open;  // "%" inside the word or blanks cannot start another
  }
  return misses;
}

}  // namespace vxq::host
