#include "Macro.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "../CommProc/CommProc.h"

namespace vxq {
namespace {

// The longest command word; lower-casing keeps a text's length, so a longer
// one cannot match whatever its letters.
constexpr std::size_t kLongestCommand = 8;

void WriteAnswer(std::int32_t count, bool withWord, MacroAnswer& answer) noexcept {
  char* const end = answer.text + sizeof answer.text - 1;  // room for the NUL
  char* p = std::to_chars(answer.text, end, count).ptr;    // counts are at most 7 digits
  if (withWord) {
    const std::string_view word = DayWord(count);
    *p++ = ' ';
    // Four bytes whatever the word: the three-letter one is followed by its
    // literal's NUL, and the answer has room for them. A copy of a fixed
    // length is a single move; the length then says where the word ends.
    static_assert(kDayWordOne.size() == 4 && kDayWordFew.size() == 3 && kDayWordMany.size() == 4);
    std::memcpy(p, word.data(), 4);
    p += word.size();
  }
  *p = '\0';
  answer.length = static_cast<std::size_t>(p - answer.text);
}

// The writable characters of `buffer` that a view into it names.
char* Within(char* buffer, std::string_view part) noexcept {
  return buffer + (part.data() - buffer);
}

}  // namespace

bool EvaluateMacro(char* params, std::size_t length, const DateSettings& settings,
                   const LocalTime& now, LowerCaseFn lowerCase, MacroAnswer& answer) noexcept {
  constexpr std::string_view kSpace = " ";
  static_assert(kSpace == kRemovedChars);
  std::string_view rest{params, length};

  // Both parts are stripped in place: each token is a stretch of `params`
  // that no later step reads again.
  const std::string_view datePart = CutToken(rest, '#');
  const std::string_view dateText = StripChars(datePart, kSpace, Within(params, datePart));
  const std::optional<CivilDate> date = ReadDate(dateText, settings, now.date.year);
  if (!date) return false;

  const std::string_view commandPart = CutToken(rest, '#');
  char* const commandBuffer = Within(params, commandPart);
  const std::string_view command = StripChars(commandPart, kSpace, commandBuffer);
  if (command.empty() || command.size() > kLongestCommand) return false;
  lowerCase(commandBuffer, command.size());

  const std::optional<Command> which = CommandOf(command);
  if (!which) return false;
  switch (*which) {
    case Command::Days: WriteAnswer(DaysLived(*date, now), true, answer); return true;
    case Command::DaysLeft: {
      const std::optional<std::int32_t> count = DaysToAnniversary(*date, now);
      if (!count) return false;
      WriteAnswer(*count, true, answer);
      return true;
    }
    case Command::Left: WriteAnswer(DaysUntil(*date, now), false, answer); return true;
    case Command::LeftEx: WriteAnswer(DaysUntil(*date, now), true, answer); return true;
  }
  return false;
}

}  // namespace vxq
