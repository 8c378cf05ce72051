#include "Macro.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../CommProc/CommProc.h"

namespace vxq {
namespace {

// The answer: the count in plain decimal, and for three of the commands a
// space and the day word that agrees with it.
void WriteAnswer(std::int32_t count, bool withWord, MacroAnswer& answer) noexcept {
  char* const end = answer.text + sizeof answer.text - 1;  // room for the NUL
  char* p = std::to_chars(answer.text, end, count).ptr;
  if (withWord) {
    const std::string_view word = DayWord(count);
    *p++ = ' ';
    for (const char c : word) *p++ = c;
  }
  *p = '\0';
  answer.length = static_cast<std::size_t>(p - answer.text);
}

// Whether the code page's lower-casing may change `text`: it holds a
// capital or a byte above 0x7F (below 0x80 every code page is ASCII).
bool MayChangeCase(std::string_view text) noexcept {
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) > 0x7F) return true;
  }
  return false;
}

// The writable characters of `buffer` that a view into it names.
char* Within(char* buffer, std::string_view part) noexcept {
  return buffer + (part.data() - buffer);
}

}  // namespace

bool EvaluateMacro(char* params, std::size_t length, const DateSettings& settings,
                   const LocalTime& now, LowerCaseFn lowerCase, MacroAnswer& answer) noexcept {
  // Both parts are stripped in place: each is a stretch of `params` that no
  // later step reads again.
  std::string_view rest{params, length};
  const std::string_view datePart = CutToken(rest, '#');
  const std::string_view dateText = StripChars(datePart, kRemovedChars, Within(params, datePart));
  CivilDate date;
  if (!ReadDate(dateText, settings, now.date.year, date)) return false;

  const std::string_view commandPart = CutToken(rest, '#');
  char* const commandText = Within(params, commandPart);
  const std::string_view command = StripChars(commandPart, kRemovedChars, commandText);
  // The code page's lower-casing changes only capitals and bytes above
  // 0x7F, so a command without them is left as it is: the call costs about
  // 70 ns of the export's 550 under Wine, more than the rest of the
  // evaluation.
  if (MayChangeCase(command)) lowerCase(commandText, command.size());
  const std::optional<Command> which = CommandOf(command);
  if (!which) return false;
  switch (*which) {
    case Command::Days: WriteAnswer(DaysLived(date, now), true, answer); return true;
    case Command::DaysLeft: {
      const std::optional<std::int32_t> count = DaysToAnniversary(date, now);
      if (!count) return false;
      WriteAnswer(*count, true, answer);
      return true;
    }
    case Command::Left: WriteAnswer(DaysUntil(date, now), false, answer); return true;
    case Command::LeftEx: WriteAnswer(DaysUntil(date, now), true, answer); return true;
  }
  return false;
}

}  // namespace vxq
