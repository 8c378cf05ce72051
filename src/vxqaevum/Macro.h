// The evaluation of one macro's parameters, from the 8-bit parameter text to
// the answer text, with everything that comes from outside (the clock
// reading, the locale's date settings, the code page's lower-casing) passed
// in. The exports add only the conversions of the texts and the answer block.
//
// Parameter text:  DATE "#" COMMAND [ "#" anything ]
//
// Spaces (code 32) are removed from the date and from the command, so
// "%extrn(aevum, 19 . 08 . 1983 # Days)" reads like "19.08.1983#days"; other
// white space is kept and makes the part unreadable. The command is matched
// after lower-casing:
//
//   days      days lived up to today        "8749 дней"
//   daysleft  days to the next anniversary  "42 дня"
//   left      days until the date           "42"
//   leftex    days until the date           "42 дня"
#pragma once

#include <cstddef>

#include "../runtime/Calendar.h"
#include "../runtime/DateReader.h"

namespace vxq {

// Lower-cases `length` characters of `text` in place, keeping the length.
using LowerCaseFn = void (*)(char* text, std::size_t length) noexcept;

// The answer, as a NUL-terminated 8-bit text in a fixed buffer. The longest
// is a seven-digit count, a space and a four-byte day word.
struct MacroAnswer {
  char text[24];
  std::size_t length;
};

// Evaluates the parameter text `params` of `length` characters, which it
// cuts and strips in place (the buffer's contents are lost). `now` must be a
// valid clock reading. Returns false, leaving `answer` undefined, when the
// date cannot be read, the command is none of the four, or the anniversary
// does not exist.
bool EvaluateMacro(char* params, std::size_t length, const DateSettings& settings,
                   const LocalTime& now, LowerCaseFn lowerCase, MacroAnswer& answer) noexcept;

}  // namespace vxq
