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
#include <optional>
#include <string_view>

#include "../runtime/Calendar.h"
#include "../runtime/DateReader.h"

namespace vxq {

// The identifier the plug-in gives the host, the first parameter of its
// macros: "%extrn(aevum, ...)". ASCII, so the same bytes in every code page.
inline constexpr char kVendorId[] = "aevum";

// Lower-cases `length` characters of `text` in place, keeping the length,
// and changes only capitals and bytes above 0x7F (the code page's
// lower-casing, in every code page). The evaluation calls it only for a
// command that holds such a byte.
using LowerCaseFn = void (*)(char* text, std::size_t length) noexcept;

// The answer, as a NUL-terminated 8-bit text in a fixed buffer. The longest
// is a seven-digit count, a space and a four-byte day word.
struct MacroAnswer {
  char text[24];
  std::size_t length;
};

// The characters removed from the date and from the command before they are
// read: the space (code 32) alone.
inline constexpr std::string_view kRemovedChars = " ";

enum class Command : unsigned char { Days, DaysLeft, Left, LeftEx };

// The command a lower-cased, space-free word names, or nothing.
constexpr std::optional<Command> CommandOf(std::string_view word) noexcept {
  if (word == "days") return Command::Days;
  if (word == "daysleft") return Command::DaysLeft;
  if (word == "left") return Command::Left;
  if (word == "leftex") return Command::LeftEx;
  return std::nullopt;
}

// The four words CommandOf knows, for a reader that names the nearest one.
struct CommandWord {
  std::string_view word;
  Command command;
};
inline constexpr CommandWord kCommandWords[] = {{"days", Command::Days},
                                                {"daysleft", Command::DaysLeft},
                                                {"left", Command::Left},
                                                {"leftex", Command::LeftEx}};

// The list and CommandOf name the same four words: each word gives its own
// command, and each command has one word.
constexpr bool CommandWordsAgree() noexcept {
  int seen = 0;
  for (const CommandWord& entry : kCommandWords) {
    if (CommandOf(entry.word) != entry.command) return false;
    seen |= 1 << static_cast<int>(entry.command);
  }
  return seen == 0b1111;
}
static_assert(CommandWordsAgree());

// Evaluates the parameter text `params` of `length` characters, which it
// cuts and strips in place (the buffer's contents are lost). `now` must be a
// valid clock reading. Returns false, leaving `answer` undefined, when the
// date cannot be read, the command is none of the four, or the anniversary
// does not exist.
bool EvaluateMacro(char* params, std::size_t length, const DateSettings& settings,
                   const LocalTime& now, LowerCaseFn lowerCase, MacroAnswer& answer) noexcept;

}  // namespace vxq
