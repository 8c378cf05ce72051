// What the host finds as it expands a template or loads plug-ins, in one
// structure that both of its outputs print: the lines for people on
// standard error ("vxqhost: <arg>:1:7: ... was not expanded: ..."), and one
// JSON object per finding for programs (vxqhost --json, JsonLine.h).
// Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Expansion.h"

namespace vxq::host {

enum class FindingKind {
  kUnexpanded,  // a macro left as written
  kNearMiss,    // a text that looks like a macro and is none, or an identifier no plug-in has
  kNote,        // a note on an answer
  kWarning,     // about a plug-in of the folder
  kWaiting,     // a plug-in call still running after a second
  kError,       // a fault that ends the run
};

// Its name in a JSON record: "unexpanded", "near-miss", ...
std::u16string_view FindingKindName(FindingKind kind);

struct Finding {
  FindingKind kind = FindingKind::kError;
  // Where in a template, when there is a place (line 0: none).
  std::u16string file = {};  // as messages name the template: "<arg>", "<stdin>", a file as given
  std::size_t line = 0;
  std::size_t column = 0;
  std::u16string macro = {};   // the macro or the text as written, or empty
  std::u16string plugin = {};  // the plug-in's file ("vxqaevum.vxq"), or empty
  std::u16string message = {};  // the sentence, without a place before it
  unsigned limit = 0;      // kWaiting only: the call limit in seconds
};

// "FILE:LINE:COLUMN: MESSAGE", or the message alone without a place: the
// line the text output shows after "vxqhost: ".
std::u16string FindingText(const Finding& finding);
// The same, and "\n" after it, appended to `out`.
void AppendFindingLine(std::u16string& out, const Finding& finding);

// The finding as one JSON line (ended by "\n"): "kind" first, then the
// fields that apply, in the order file, line, column, macro, plugin,
// message (a waiting record: plugin, place, macro, limit).
std::u16string FindingJson(const Finding& finding);
// The same, appended to `out`.
void AppendFindingJson(std::u16string& out, const Finding& finding);

// The findings of `expansion` of `text`, named `source`: its macros left
// as written and its notes, in the order of the template (of the two at
// one place, the note first).
std::vector<Finding> ExpansionFindings(std::u16string_view source, std::u16string_view text,
                                       const Expansion& expansion);
// The same findings handed to `take` one by one, in one Finding filled
// anew for each, whose texts keep their buffers: a template of many macros
// left as written makes as many findings, and a string of its own for
// each text of each costs more than the line it is written in.
void VisitExpansionFindings(std::u16string_view source, std::u16string_view text,
                            const Expansion& expansion,
                            const std::function<void(const Finding&)>& take);

// {"kind":"text","text":LINE} for each line of `text`, its line end ("\n",
// "\r\n" or a lone "\r") included; the last one without a line end when
// `text` has none at its end.
std::u16string TextJson(std::u16string_view text);

// {"kind":"end","status":N}, the last record of a run that ended by itself.
std::u16string EndJson(int status);

}  // namespace vxq::host
