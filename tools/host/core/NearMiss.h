// Texts of a template that look like a macro and are none, so that a user
// who wrote one learns why it stayed as written. Portable: no <windows.h>.
//
// A near miss is "%" and a word of ASCII letters, then "(" with nothing
// or only spaces and tabs before it, where the word is not exactly the
// keyword "extrn" directly followed by "(":
//
//   kKeywordCase       the keyword in another case:      %EXTRN(  %Extrn(
//   kKeywordSpelling   one or two edits off the keyword:  %extern(  %extr(
//   kKeywordSpace      the keyword, then a space or tab:  %extrn (
//
// (a keyword in another case with a space before "(" counts as
// kKeywordCase). Other words after "%" are left alone: templates hold
// "%" in plain text. A near miss reaches up to the first ")" after its
// "(" on its line, or to the line's end.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vxq::host {

enum class NearMissKind { kKeywordCase, kKeywordSpelling, kKeywordSpace };

struct NearMiss {
  NearMissKind kind;
  std::size_t begin = 0;  // offset of the "%"
  std::size_t end = 0;    // one past the ")" it reaches to, or the line's end
  std::size_t line = 0;   // 1-based, as MacroSite counts
  std::size_t column = 0;
};

// Every near miss of `text`, in the order of the text, in one pass.
std::vector<NearMiss> FindNearMisses(std::u16string_view text);

}  // namespace vxq::host
