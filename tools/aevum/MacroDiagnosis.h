// Why the plug-in's core has no answer to a macro's parameters, and when an
// answer it gives rests on a two-digit year. Portable: no <windows.h>.
//
// This is for a host that wants to tell its user what to change; the
// plug-in itself never links it. It walks the parameters with the same
// procedures EvaluateMacro uses (CutToken, StripChars, the date reader,
// CommandOf, DaysToAnniversary) and stops at the first cause that applies,
// in this order:
//
//   kNoHash          no "#" at all
//   kNotRemoved      a character in the date or the command that looks
//                    like a space but is not one (the caller says which
//                    bytes came from such characters), the first of them
//   kNoDate          nothing before "#" but spaces
//   kNoCommand       nothing between the first "#" and the next but spaces
//   kUnknownCommand  a command that is none of the four words
//   kDateForm        a date that does not fit the forms of the date reader
//   kNoSuchDate      a date in the forms that the calendar does not have
//   kNoAnniversary   daysleft of a day whose next anniversary does not exist
//
// kAnswered means none applies: the core answers these parameters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vxqaevum/Macro.h"

namespace vxq {

enum class Refusal {
  kAnswered,
  kNoHash,
  kNotRemoved,
  kNoDate,
  kNoCommand,
  kUnknownCommand,
  kDateForm,
  kNoSuchDate,
  kNoAnniversary,
};

struct MacroRefusal {
  Refusal cause = Refusal::kAnswered;
  std::size_t offset = 0;  // kNotRemoved: the byte's offset in the parameters
  std::string command;     // kUnknownCommand: spaces removed, lower-cased
  std::string date;        // kDateForm, kNoSuchDate: the date part, spaces removed
  CivilDate read{};        // kNoSuchDate, kNoAnniversary: the date as read, not checked
  // kNoAnniversary: the first day from tomorrow on when daysleft answers
  // again; nothing when there is none up to the year 9999.
  std::optional<CivilDate> answersFrom;
};

// Why EvaluateMacro has no answer to `params` under `settings` at `now`.
// `notSpace[i]` is true when byte i of `params` came from a character that
// looks like a space or is invisible (a tab, a no-break space, ...); it has
// as many entries as `params` has bytes.
MacroRefusal DiagnoseMacro(std::string_view params, const std::vector<bool>& notSpace,
                           const DateSettings& settings, const LocalTime& now,
                           LowerCaseFn lowerCase);

// An answer that rests on a two-digit year read into the window so that
// it is 0 for the reason that the year is not the one meant: "days" of a
// date to come, "left" or "leftex" of a date gone by.
struct WindowedAnswer {
  CivilDate read;
  Command command;
};

// The answered parameters whose date was written with a two-digit year and
// whose answer is such a 0; nothing otherwise.
std::optional<WindowedAnswer> WindowedYearAnswer(std::string_view params,
                                                 const DateSettings& settings, const LocalTime& now,
                                                 LowerCaseFn lowerCase);

}  // namespace vxq
