#include "Macro.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "../CommProc/CommProc.h"

namespace vxq {
namespace {

// The longest command word; lower-casing keeps a text's length, so a longer
// one cannot match whatever its letters.
constexpr std::size_t kLongestCommand = 8;

// The hundred pairs of decimal digits, each as two bytes of a 16-bit number:
// the tens at the lower place, where the processor stores the first byte.
inline constexpr auto kDigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    pairs[n] = static_cast<std::uint16_t>(('0' + n / 10) | ('0' + n % 10) << 8);
  }
  return pairs;
}();

void WriteAnswer(std::int32_t count, bool withWord, MacroAnswer& answer) noexcept {
  static_assert(std::endian::native == std::endian::little);
  // Counts are never negative and have at most seven digits: they are put
  // together in one eight-byte number, two digits at a time from the last,
  // each pair added at the lowest places and moving up those after it in
  // the text, so that the first digit ends lowest, where the text starts.
  // One store then writes them all. The last two come first, as DayWord
  // looks at them too.
  const auto value = static_cast<std::uint32_t>(count);
  const std::uint32_t lastTwo = value % 100;
  std::uint32_t rest = value / 100;
  std::uint64_t digits;
  std::size_t length;
  if (rest == 0) {
    digits = lastTwo < 10 ? '0' + lastTwo : kDigitPairs[lastTwo];
    length = lastTwo < 10 ? 1 : 2;
  } else {
    digits = kDigitPairs[lastTwo];
    length = 2;
    for (; rest >= 100; rest /= 100, length += 2) digits = digits << 16 | kDigitPairs[rest % 100];
    if (rest >= 10) {
      digits = digits << 16 | kDigitPairs[rest];
      length += 2;
    } else {
      digits = digits << 8 | ('0' + rest);
      length += 1;
    }
  }
  static_assert(sizeof answer.text >= 8 + 1 + 4 + 1);
  std::memcpy(answer.text, &digits, sizeof digits);
  char* p = answer.text + length;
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

// Whether the code page's lower-casing may change `text`: it holds a
// capital or a byte above 0x7F. A machine word of bytes at a time: with no
// high bit set, adding 0x3F to every byte sets it in those from 'A' up and
// adding 0x25 in those from 'Z' + 1 up, and no sum carries into the next
// byte.
bool MayChangeCase(std::string_view text) noexcept {
  using comm_proc_detail::kHighs;
  using comm_proc_detail::kOnes;
  using comm_proc_detail::kWordBytes;
  using Word = comm_proc_detail::Word;
  for (std::size_t at = 0; at < text.size(); at += kWordBytes) {
    const std::size_t size = text.size() - at < kWordBytes ? text.size() - at : kWordBytes;
    // The places above a short text hold 0.
    const Word word = comm_proc_detail::ShortTextWord(text.data() + at, size);
    if ((word & kHighs) != 0) return true;
    if (((word + kOnes * 0x3F) & ~(word + kOnes * 0x25) & kHighs) != 0) return true;
  }
  return false;
}

// The writable characters of `buffer` that a view into it names.
char* Within(char* buffer, std::string_view part) noexcept {
  return buffer + (part.data() - buffer);
}

// ReadDate kept out of the evaluation's body: the date parts that need it
// (spaces removed, no "#" after them, "#" as the separator) are rare.
[[gnu::noinline, gnu::cold]] std::optional<CivilDate> ReadSizedDate(std::string_view text,
                                                                    const DateSettings& settings,
                                                                    int currentYear) noexcept {
  return ReadDate(text, settings, currentYear);
}

}  // namespace

// Every procedure is compiled into the evaluation (flatten): the texts and
// the date stay in registers, nothing goes back through memory, and today's
// day number is worked out once. Only what rare texts need stays out of
// line: ReadSizedDate and the reading of five digits or more.
[[gnu::flatten]] bool EvaluateMacro(char* params, std::size_t length, const DateSettings& settings,
                                    const LocalTime& now, LowerCaseFn lowerCase,
                                    MacroAnswer& answer) noexcept {
  static_assert(kRemovedChars == " ");
  constexpr char kSpace = kRemovedChars[0];
  CutText rest{{params, length}};

  // Both parts are stripped in place: each token is a stretch of `params`
  // that no later step reads again. Each cut notes where the first space of
  // its part stands, so that the stripping needs no look of its own to find
  // it, and the first tells the second when what it left holds neither "#"
  // nor a space.
  std::size_t spaceAt = 0;
  const std::string_view datePart = CutToken(rest, '#', kSpace, spaceAt);
  const std::string_view dateText =
      StripChars(datePart, kRemovedChars, Within(params, datePart), spaceAt);
  // A date part that ended at "#" and lost no space is followed by that "#",
  // which stops the reading as its size does, unless it is the separator.
  const bool stopped =
      datePart.size() < length && spaceAt == datePart.size() && settings.separator != '#';
  const std::optional<CivilDate> date = stopped
                                            ? ReadDateBeforeStop(dateText, settings, now.date.year)
                                            : ReadSizedDate(dateText, settings, now.date.year);
  if (!date) [[unlikely]] {
    return false;
  }

  const std::string_view commandPart = CutToken(rest, '#', kSpace, spaceAt);
  char* const commandBuffer = Within(params, commandPart);
  const std::string_view command = StripChars(commandPart, kRemovedChars, commandBuffer, spaceAt);

  // Lower-casing changes only capitals and bytes above 0x7F (below 0x80
  // every code page is ASCII), so a command that already names one of the
  // words names it after the lower-casing too, and one without such a byte
  // stays as it is: the code page's lower-casing, a system call, is asked
  // only for a command that can change, does not match as written and is
  // no longer than the longest word.
  std::optional<Command> which = CommandOf(command);
  if (!which) [[unlikely]] {
    if (command.empty() || command.size() > kLongestCommand || !MayChangeCase(command)) {
      return false;
    }
    lowerCase(commandBuffer, command.size());
    which = CommandOf(command);
    if (!which) return false;
  }
  switch (*which) {
    case Command::Days: WriteAnswer(DaysLived(*date, now), true, answer); return true;
    case Command::DaysLeft: {
      const std::optional<std::int32_t> count = DaysToAnniversary(*date, now);
      if (!count) [[unlikely]] {
        return false;
      }
      WriteAnswer(*count, true, answer);
      return true;
    }
    case Command::Left: WriteAnswer(DaysUntil(*date, now), false, answer); return true;
    case Command::LeftEx: WriteAnswer(DaysUntil(*date, now), true, answer); return true;
  }
  return false;
}

}  // namespace vxq
