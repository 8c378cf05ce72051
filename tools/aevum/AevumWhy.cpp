#include "aevum/AevumWhy.h"

#include <vector>

#include "aevum/MacroDiagnosis.h"
#include "host/core/Messages.h"
#include "host/core/Nearest.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

// A character that looks like a space, or shows nothing, where a user
// meant a space or nothing: what copying text from a web page or a word
// processor leaves in a macro.
bool LooksLikeSpace(char32_t c) {
  return c < 0x20 || c == 0x7F || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x2064) || c == 0x3000 || c == 0xFEFF;
}

// The parameters as the plug-in receives them, each character with the
// stretch of units it was and of bytes it became.
struct AnsiParams {
  struct Char {
    std::size_t unit, units;  // in the UTF-16 parameters
    std::size_t byte, bytes;  // in `bytes`
    char32_t code;
  };
  std::string bytes;
  std::vector<bool> notSpace;  // per byte
  std::vector<Char> chars;
};

// What a reason or a note is worked out in, kept from macro to macro by
// each thread: a template whose every macro is refused asks for all of it
// every time, and buffers made anew for each cost more than the reason.
struct Scratch {
  AnsiParams ansi;
  std::string bytes;            // a date's text read back
  std::u16string written;       // the date as written, shown back
  std::u16string today, other;  // dates written out
};

Scratch& Kept() {
  thread_local Scratch scratch;
  return scratch;
}

// The parameters' bytes in one conversion, into `bytes`, where the text
// has one byte a unit and no surrogates, as every text has in a
// single-byte code page: each unit is then a character and its byte. False
// for other texts. (Each conversion costs as much as the plug-in's call,
// and every answered macro is read again for its note.)
bool BytesOfSingleByteText(std::u16string_view params, const AevumSituation& situation,
                           std::string& bytes) {
  bytes.clear();
  for (const char16_t unit : params)
    if (IsSurrogate(unit)) return false;
  situation.toAnsi(params, bytes);
  return bytes.size() == params.size();
}

// The map of `ansi`, whose bytes are those of `params`, one a unit: each
// unit is a character and its byte.
void MapOneByteAUnit(std::u16string_view params, AnsiParams& ansi) {
  ansi.chars.clear();
  ansi.notSpace.clear();
  ansi.chars.reserve(params.size());
  ansi.notSpace.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    ansi.chars.push_back({i, 1, i, 1, params[i]});
    ansi.notSpace.push_back(LooksLikeSpace(params[i]));
  }
}

// Fills `ansi` (keeping its buffers) with the parameters as the plug-in
// receives them.
void ToAnsi(std::u16string_view params, const AevumSituation& situation, AnsiParams& ansi) {
  if (BytesOfSingleByteText(params, situation, ansi.bytes)) {
    MapOneByteAUnit(params, ansi);
    return;
  }
  ansi.chars.clear();
  ansi.notSpace.clear();
  ansi.chars.reserve(params.size());
  ansi.bytes.clear();
  for (std::size_t i = 0; i < params.size();) {
    const bool pair =
        IsHighSurrogate(params[i]) && i + 1 < params.size() && IsLowSurrogate(params[i + 1]);
    const std::size_t units = pair ? 2 : 1;
    const char32_t code = pair ? CombineSurrogates(params[i], params[i + 1]) : params[i];
    const std::size_t byte = ansi.bytes.size();
    situation.toAnsi(params.substr(i, units), ansi.bytes);
    const std::size_t bytes = ansi.bytes.size() - byte;
    ansi.chars.push_back({i, units, byte, bytes, code});
    ansi.notSpace.insert(ansi.notSpace.end(), bytes, LooksLikeSpace(code));
    i += units;
  }
}

std::u16string Number(long long value) { return Ascii(std::to_string(value)); }

std::u16string Hex4(char32_t code) {
  std::string hex;
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
    hex += "0123456789ABCDEF"[(code >> shift) & 0xF];
  return Ascii(hex);
}

std::u16string Word(std::string_view ascii) { return Ascii(ascii); }

// A text of the plug-in's 8-bit world shown back, written over `shown`:
// the characters of the parameters whose bytes make the stretch from
// `byteBegin` to `byteEnd` of `ansi.bytes`, its spaces removed.
const std::u16string& Shown(std::u16string& shown, std::u16string_view params,
                            const AnsiParams& ansi, std::size_t byteBegin, std::size_t byteEnd) {
  shown.clear();
  for (const AnsiParams::Char& c : ansi.chars) {
    if (c.byte < byteBegin || c.byte >= byteEnd) continue;
    if (std::string_view(ansi.bytes).substr(c.byte, c.bytes) == vxq::kRemovedChars) continue;
    shown.append(params.substr(c.unit, c.units));
  }
  return shown;
}

Msg MonthIn(int month) {
  return static_cast<Msg>(static_cast<unsigned>(Msg::kMonth1) + static_cast<unsigned>(month - 1));
}

std::u16string Fields(const vxq::CivilDate& date) {
  return Say(Msg::kDateFields, {Number(date.day), Number(date.month), Number(date.year)});
}

bool InYears(int year) { return year >= vxq::kFirstYear && year <= vxq::kLastYear; }

// Appends `value` (not negative) with at least `width` digits.
void AppendPadded(std::u16string& out, int value, std::size_t width) {
  char16_t digits[10];  // an int has at most 10
  std::size_t count = 0;
  auto rest = static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (; width > count; --width) out += u'0';
  while (count > 0) out += digits[--count];
}

// Appends `day`, `month` and `year`, each with at least the digits its
// width gives, in the order of `settings` with its separator between them.
void AppendInOrder(std::u16string& out, const vxq::DateSettings& settings, int day,
                   std::size_t dayWidth, int month, std::size_t monthWidth, int year,
                   std::size_t yearWidth) {
  const auto sep = static_cast<char16_t>(static_cast<unsigned char>(settings.separator));
  switch (settings.order) {
    case vxq::DateOrder::DayMonthYear:
      AppendPadded(out, day, dayWidth);
      out += sep;
      AppendPadded(out, month, monthWidth);
      out += sep;
      AppendPadded(out, year, yearWidth);
      return;
    case vxq::DateOrder::MonthDayYear:
      AppendPadded(out, month, monthWidth);
      out += sep;
      AppendPadded(out, day, dayWidth);
      out += sep;
      AppendPadded(out, year, yearWidth);
      return;
    case vxq::DateOrder::YearMonthDay: break;
  }
  AppendPadded(out, year, yearWidth);
  out += sep;
  AppendPadded(out, month, monthWidth);
  out += sep;
  AppendPadded(out, day, dayWidth);
}

// FormatDate's form, appended to `out`.
void AppendDate(std::u16string& out, const vxq::CivilDate& date,
                const vxq::DateSettings& settings) {
  AppendInOrder(out, settings, date.day, 2, date.month, 2, date.year, 4);
}

// FormatDate's form, written over `out`.
const std::u16string& SetDate(std::u16string& out, const vxq::CivilDate& date,
                              const vxq::DateSettings& settings) {
  out.clear();
  AppendDate(out, date, settings);
  return out;
}

// `date` written by the locale's short date pattern, as far as the plug-in
// reads it, over `out`: "M/d/yyyy" gives 8/2/2007, "dd.MM.yy" 02.08.07.
// Each field takes the width its letters give it, in the order and with
// the separator the plug-in took from the locale; a pattern with anything
// else (a month or day name, text in quotes) gives FormatDate's form. So
// does one whose text the plug-in would not read back as `date` in
// `currentYear`. `bytes` is room for the text read back.
const std::u16string& DateInForm(std::u16string& out, std::string& bytes,
                                 const vxq::CivilDate& date, std::u16string_view pattern,
                                 const vxq::DateSettings& settings, int currentYear) {
  std::size_t dayWidth = 0, monthWidth = 0, yearWidth = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
    const char16_t c = pattern[i];
    std::size_t* width = c == u'd'   ? &dayWidth
                         : c == u'M' ? &monthWidth
                         : c == u'y' ? &yearWidth
                                     : nullptr;
    if (width != nullptr) {
      if (*width != 0 || (c != u'y' && run > 2)) return SetDate(out, date, settings);
      *width = c == u'y' ? (run <= 2 ? 2 : 4) : run;
    } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'\'') {
      return SetDate(out, date, settings);
    }
    i += run;
  }
  if (dayWidth == 0 || monthWidth == 0 || yearWidth == 0) return SetDate(out, date, settings);
  out.clear();
  AppendInOrder(out, settings, date.day, dayWidth, date.month, monthWidth,
                yearWidth == 2 ? date.year % 100 : date.year, yearWidth);
  // Read back as the plug-in reads it (digits and the separator).
  bytes.clear();
  AppendUtf8(out, bytes);
  vxq::CivilDate read{};
  if (!vxq::ReadDate(bytes, settings, currentYear, read) || read.year != date.year ||
      read.month != date.month || read.day != date.day)
    return SetDate(out, date, settings);
  return out;
}

// The next 29 February from `today` on; nothing when it would fall after
// the year 9999.
std::optional<vxq::CivilDate> NextLeapDay(const vxq::CivilDate& today) {
  for (int year = today.year; year <= vxq::kLastYear; ++year) {
    const vxq::CivilDate leapDay{year, 2, 29};
    if (vxq::IsLeapYear(year) && vxq::DayNumber(leapDay) >= vxq::DayNumber(today)) return leapDay;
  }
  return std::nullopt;
}

}  // namespace

std::u16string FormatDate(const vxq::CivilDate& date, const vxq::DateSettings& settings) {
  std::u16string text;
  AppendDate(text, date, settings);
  return text;
}

std::optional<std::u16string> WhyAevumRefused(std::u16string_view params, std::size_t paramsColumn,
                                              const AevumSituation& situation) {
  Scratch& kept = Kept();
  AnsiParams& ansi = kept.ansi;
  ToAnsi(params, situation, ansi);
  const vxq::MacroRefusal refusal = vxq::DiagnoseMacro(
      ansi.bytes, ansi.notSpace, situation.settings, situation.now, situation.lowerCase);
  const vxq::DateSettings& settings = situation.settings;
  auto today = [&] { return SetDate(kept.today, situation.now.date, settings); };
  const std::size_t hash = ansi.bytes.find('#');
  auto writtenDate = [&] { return Shown(kept.written, params, ansi, 0, hash); };
  switch (refusal.cause) {
    case vxq::Refusal::kAnswered: return std::nullopt;
    case vxq::Refusal::kNoHash: return Say(Msg::kAevumNoHash, {today()});
    case vxq::Refusal::kNoDate: return Say(Msg::kAevumNoDate, {today()});
    case vxq::Refusal::kNoCommand: return Say(Msg::kAevumNoCommand);
    case vxq::Refusal::kNotRemoved: {
      std::size_t column = paramsColumn;
      for (const AnsiParams::Char& c : ansi.chars) {
        if (refusal.offset >= c.byte && refusal.offset < c.byte + c.bytes) {
          const std::u16string name = c.code == u'\t'  ? Say(Msg::kCharTab)
                                      : c.code == 0xA0 ? Say(Msg::kCharNoBreakSpace)
                                                       : Say(Msg::kCharOther, {Hex4(c.code)});
          return Say(Msg::kAevumNotRemoved, {name, Number(static_cast<long long>(column))});
        }
        ++column;
      }
      return std::nullopt;
    }
    case vxq::Refusal::kUnknownCommand: {
      std::vector<std::u16string> words;
      std::vector<std::u16string_view> views;
      for (const vxq::CommandWord& entry : vxq::kCommandWords) words.push_back(Word(entry.word));
      for (const std::u16string& word : words) views.push_back(word);
      const std::size_t second = ansi.bytes.find('#', hash + 1);
      const std::u16string& command =
          Shown(kept.written, params, ansi, hash + 1,
                second == std::string::npos ? ansi.bytes.size() : second);
      if (const std::optional<std::size_t> nearest = Nearest(command, views))
        return Say(Msg::kAevumUnknownCommandNearest, {command, words[*nearest]});
      return Say(Msg::kAevumUnknownCommand, {command});
    }
    case vxq::Refusal::kDateForm: {
      const char16_t separator = static_cast<unsigned char>(settings.separator);
      const std::u16string& todayInForm =
          DateInForm(kept.today, kept.bytes, situation.now.date, situation.shortDateForm, settings,
                     situation.now.date.year);
      return Say(Msg::kAevumDateForm, {writtenDate(),
                                       situation.localeName,
                                       situation.shortDateForm,
                                       {&separator, 1},
                                       todayInForm});
    }
    case vxq::Refusal::kNoSuchDate: {
      const vxq::CivilDate& read = refusal.read;
      if (read.month < 1 || read.month > 12)
        return Say(Msg::kAevumNoMonth, {writtenDate(), Fields(read), Number(read.month)});
      if (read.day < 1) return Say(Msg::kAevumNoDay, {writtenDate(), Fields(read)});
      if (!InYears(read.year))
        return Say(Msg::kAevumNoYear, {writtenDate(), Fields(read), Number(read.year)});
      const int length = vxq::DaysInMonth(read.year, read.month);
      return Say(Msg::kAevumMonthLength,
                 {writtenDate(), Say(MonthIn(read.month)), Number(read.year), Number(length)});
    }
    case vxq::Refusal::kNoAnniversary: {
      const std::optional<vxq::CivilDate> leapDay = NextLeapDay(situation.now.date);
      if (!refusal.answersFrom || !leapDay) return Say(Msg::kAevumNoAnniversaryEver);
      const int year = refusal.read.year;
      return Say(Msg::kAevumNoAnniversary,
                 {FormatDate(*leapDay, settings), FormatDate(*refusal.answersFrom, settings),
                  FormatDate({year, 2, 28}, settings), FormatDate({year, 3, 1}, settings)});
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> AevumNote(std::u16string_view params,
                                        const AevumSituation& situation) {
  // Most answers have no note, which the bytes alone tell; the map of the
  // characters is made for one that has, from the same bytes.
  Scratch& kept = Kept();
  AnsiParams& ansi = kept.ansi;
  const bool oneByteAUnit = BytesOfSingleByteText(params, situation, ansi.bytes);
  if (!oneByteAUnit) ToAnsi(params, situation, ansi);
  const std::optional<vxq::WindowedAnswer> answer =
      vxq::WindowedYearAnswer(ansi.bytes, situation.settings, situation.now, situation.lowerCase);
  if (!answer) return std::nullopt;
  if (oneByteAUnit) MapOneByteAUnit(params, ansi);
  const std::u16string& written = Shown(kept.written, params, ansi, 0, ansi.bytes.find('#'));
  const std::u16string& read = SetDate(kept.today, answer->read, situation.settings);
  const bool future = answer->command == vxq::Command::Days;
  vxq::CivilDate meant = answer->read;
  meant.year += future ? -100 : 100;
  std::u16string command;
  for (const vxq::CommandWord& entry : vxq::kCommandWords)
    if (entry.command == answer->command) command = Word(entry.word);
  // Near the ends of the years the plug-in reads there is no other
  // century to write.
  if (!InYears(meant.year))
    return future ? Say(Msg::kAevumNoteFutureOnly, {written, read})
                  : Say(Msg::kAevumNotePastOnly, {written, read, command});
  // 29 February of a leap year may have no leap day a hundred years off.
  if (!vxq::IsValidDate(meant)) meant.day = vxq::DaysInMonth(meant.year, meant.month);
  const std::u16string& meantText = SetDate(kept.other, meant, situation.settings);
  return future ? Say(Msg::kAevumNoteFuture, {written, read, Number(meant.year), meantText})
                : Say(Msg::kAevumNotePast, {written, read, Number(meant.year), meantText, command});
}

}  // namespace vxq::host
