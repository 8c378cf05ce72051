// Finding the macros of a template. Portable: no <windows.h>.
//
// A macro is written
//
//     %extrn(ID, PARAMS)
//
// the keyword "%extrn(" exactly as shown (lower case, no space before the
// parenthesis), then the identifier of a plug-in up to the first comma, then
// the parameters: everything after that comma, the space after it included,
// up to the parenthesis that closes the macro. The identifier is compared
// with the plug-ins' identifiers by the caller; here it only loses the
// spaces and tabs around it. The parameters are kept exactly as written.
//
// Parentheses nest: "%extrn(echo, f(x) y)" has the parameters " f(x) y",
// since each "(" in the parameters waits for its own ")". Macros themselves
// do not nest: a macro inside the parameters of another is part of those
// parameters and goes to the plug-in as written, and an answer is never
// searched for macros again, so nothing a plug-in answers is expanded.
//
// A macro ends on the line it starts on. A macro whose parentheses do not
// close before the end of its line (or of the text), or whose identifier
// meets "(", ")" or the end of the line before any comma, is broken: it is
// reported and stays as written, and the search goes on right after its
// keyword. So a forgotten ")" costs that one macro, found at its own
// position, instead of swallowing the text up to some later ")" and the
// macros on the way.
//
// Finding them all takes time linear in the length of the text, whatever
// it holds: each line is read once to pair its parentheses, and once more
// to cut its macros out.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vxq::host {

enum class MacroForm {
  kComplete,  // keyword, identifier, comma, parameters and the closing ")"
  kNoComma,   // the identifier ends at "(", ")" or the line's end, no comma
  kUnclosed,  // the parentheses are still open at the end of the line
};

struct MacroSite {
  MacroForm form = MacroForm::kComplete;
  std::size_t begin = 0;  // offset of the "%" in the text
  // One past the closing ")" of a complete macro. For a broken one, where
  // the scanner gave up: after the ")" or before the "(" that ends a
  // comma-less identifier, or at the end of the line.
  std::size_t end = 0;
  std::size_t line = 0;          // 1-based; "\n", "\r\n" and a lone "\r" end a line
  std::size_t column = 0;        // 1-based, in characters (a surrogate pair is one)
  std::u16string_view id;        // complete macros only: without spaces around it
  std::u16string_view params;    // complete macros only: as written
  std::size_t paramsColumn = 0;  // complete macros only: the column of the parameters' start
};

// Every macro of `text`, broken ones included, in the order of the text.
// Complete macros never overlap one another. The views point into `text`.
std::vector<MacroSite> FindMacros(std::u16string_view text);
// The same written over `sites`, which keeps its room: a template read
// piece by piece is cut into many runs of lines, and lists made anew for
// each cost their memory's pages again every time.
void FindMacros(std::u16string_view text, std::vector<MacroSite>& sites);

// Why a plug-in's identifier can never be the identifier of a complete
// macro, as FindMacros cuts it out: it stops at a comma, a parenthesis or
// a line end and loses the spaces and tabs around it, so an identifier
// holding one of those, or beginning or ending with a blank, or empty, is
// never asked for. The first problem found, in the order listed.
enum class IdentifierProblem {
  kNone,         // some macro names it
  kEmpty,        // no text at all
  kLineEnd,      // holds "\n" or "\r"
  kParenthesis,  // holds "(" or ")"
  kComma,        // holds ","
  kBlankAtEnd,   // begins or ends with a space or a tab
};
IdentifierProblem WhyNeverNamed(std::u16string_view id);

// "the identifier \" echo\" can never be named by a macro: it begins or
// ends with a space or a tab". The identifier is shown in quotes, with its
// line ends and tabs as \n, \r and \t.
std::u16string NeverNamed(std::u16string_view id, IdentifierProblem problem);

}  // namespace vxq::host
