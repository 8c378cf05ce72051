// Why vxqaevum.vxq left a macro as written, and what to write instead, in
// the user's language. Portable: no <windows.h>.
//
// The reasons come from the plug-in's own core (MacroDiagnosis.h), walked
// over the parameters as the plug-in receives them: in the ANSI code page,
// converted one character at a time by the host's `toAnsi`, so that a
// character that the conversion turns into a space is a space here too.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vxqaevum/Macro.h"

namespace vxq::host {

// What the host knows of the conditions the plug-in answers under.
struct AevumSituation {
  vxq::DateSettings settings;    // as the plug-in took them when it loaded
  vxq::LocalTime now;            // the clock it sees
  std::u16string shortDateForm;  // the locale's short date pattern, "dd.MM.yyyy"
  std::u16string localeName;     // "ru-RU"
  vxq::LowerCaseFn lowerCase;    // the code page's lower-casing
  // Appends to its second argument the bytes of a text in the ANSI code
  // page: of one character (one UTF-16 unit, or a surrogate pair), or of
  // several, which are those of each in turn.
  std::function<void(std::u16string_view, std::string&)> toAnsi;
};

// The reason, without the macro and its position, when the plug-in's core
// finds one for `params`; nothing when it would answer them.
// `paramsColumn` is the column of the parameters' first character, for a
// character named by its column.
std::optional<std::u16string> WhyAevumRefused(std::u16string_view params, std::size_t paramsColumn,
                                              const AevumSituation& situation);

// A note on an answer that rests on a two-digit year read into the window
// (see WindowedYearAnswer), or nothing.
std::optional<std::u16string> AevumNote(std::u16string_view params,
                                        const AevumSituation& situation);

// `date` as the plug-in reads it under `settings`: day and month with two
// digits, the year with four, in the locale's order and separator.
std::u16string FormatDate(const vxq::CivilDate& date, const vxq::DateSettings& settings);

}  // namespace vxq::host
