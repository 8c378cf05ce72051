// The expansion of a template: every macro replaced by its plug-in's
// answer, given a way to ask for one. Portable: no <windows.h>; the host
// supplies the asking (see Template.h for what a macro is).
//
// Only complete macros are asked about. A broken macro, and one whose
// answer is none, stays in the output exactly as written and is listed
// with the reason, so that the output with every answer put back to its
// macro is the template itself. Answers are copied as they come, never
// searched for macros again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Template.h"

namespace vxq::host {

// A plug-in's answer to one macro, or why there is none.
struct Answer {
  // The answer, when there is one: a view the asker keeps valid until it
  // is asked again (a buffer kept from macro to macro, where a text made
  // for each answer cost an allocation a macro).
  std::optional<std::u16string_view> text;
  std::u16string why;        // when there is no text: "vxqaevum.vxq has no answer to it"
  std::u16string note = {};  // with a text, something the user should know of it, or empty
  // The file of the plug-in that took the macro, or empty: none did. A
  // view of a text that outlives the expansion (the host's list of its
  // plug-ins): it is copied only where a macro stays or gets a note.
  std::u16string_view plugin = {};
};

using AskFn = std::function<Answer(const MacroSite& site)>;

struct ExpandedMacro {
  MacroSite site;
  std::size_t outBegin = 0;  // where its answer stands in the output
  std::size_t outEnd = 0;
};

// A macro that stayed as written, or a text that looks like one and is
// none (see NearMiss.h): only begin, end, line and column of its site
// are set then.
struct UnexpandedMacro {
  MacroSite site;
  std::u16string why;
  bool notAMacro = false;
  std::u16string plugin = {};  // the plug-in that took it and gave no answer, or empty
};

// A note on an answered macro.
struct MacroNote {
  MacroSite site;
  std::u16string note;
  std::u16string plugin = {};  // the plug-in that answered
};

struct Expansion {
  std::u16string text;
  std::vector<ExpandedMacro> expanded;      // in the order of the template
  std::vector<UnexpandedMacro> unexpanded;  // in the order of the template
  std::vector<MacroNote> notes;             // in the order of the template
};

Expansion Expand(std::u16string_view text, const AskFn& ask);
// The same written over `out`, whose lists and text keep their room (see
// FindMacros).
void Expand(std::u16string_view text, const AskFn& ask, Expansion& out);

// The expansion of a run of whole lines that starts at line `firstLine` of
// its template (a template read piece by piece): as Expand, with every line
// number, those `ask` is given and those of the lists, counted from the
// template's start.
Expansion ExpandLines(std::u16string_view text, std::size_t firstLine, const AskFn& ask);
void ExpandLines(std::u16string_view text, std::size_t firstLine, const AskFn& ask, Expansion& out);

// How a macro that stays as written is reported:
// "SOURCE:LINE:COLUMN: MACRO was not expanded: WHY" (or "... is not a
// macro: WHY"), in the user's language, the macro cut short after 60
// characters.
std::u16string DescribeUnexpanded(std::u16string_view source, std::u16string_view text,
                                  const UnexpandedMacro& macro);
// The same sentence without the place before it: "MACRO was not expanded: WHY".
std::u16string UnexpandedMessage(std::u16string_view text, const UnexpandedMacro& macro);
// The same, appended to `out`.
void AppendUnexpandedMessage(std::u16string& out, std::u16string_view text,
                             const UnexpandedMacro& macro);

// "SOURCE:LINE:COLUMN: NOTE".
std::u16string DescribeNote(std::u16string_view source, const MacroNote& note);

// The lines that report `expansion`'s unexpanded macros and its notes
// (DescribeUnexpanded, DescribeNote), merged in the order of the template
// (of the two at one place, the note first), each handed to `line`.
void ReportLines(std::u16string_view source, std::u16string_view text, const Expansion& expansion,
                 const std::function<void(std::u16string)>& line);

}  // namespace vxq::host
