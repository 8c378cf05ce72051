#include "aevum/MacroDiagnosis.h"

#include "CommProc/CommProc.h"

namespace vxq {
namespace {

// The parameters cut as EvaluateMacro cuts them, in a buffer of their own.
struct CutParams {
  std::string_view buffer;                 // the copy they are cut in
  std::string_view datePart, commandPart;  // as written, into `buffer`
  std::string_view date, command;          // spaces removed, into `buffer`
};

// Cuts a copy of `params` made in `buffer`, each thread's own, kept from
// macro to macro (every answered macro is cut for its note) and valid
// until the next cut on the thread.
CutParams Cut(std::string_view params, LowerCaseFn lowerCase) {
  thread_local std::string buffer;
  buffer.assign(params);
  CutParams cut;
  char* const base = buffer.data();
  cut.buffer = {base, buffer.size()};
  std::string_view rest = cut.buffer;
  cut.datePart = CutToken(rest, '#');
  cut.commandPart = CutToken(rest, '#');
  // Both parts are still as written: each is stripped in place, and the
  // two do not overlap.
  const std::string_view datePart = cut.datePart, commandPart = cut.commandPart;
  cut.date = StripChars(datePart, kRemovedChars, base + (datePart.data() - base));
  char* const commandAt = base + (commandPart.data() - base);
  cut.command = StripChars(commandPart, kRemovedChars, commandAt);
  lowerCase(commandAt, cut.command.size());
  return cut;
}

struct ReadResult {
  bool fits = false;  // the text is in the reader's forms
  CivilDate date{};   // as read, not checked
  bool windowed = false;
};

ReadResult ReadAsWritten(std::string_view date, const DateSettings& settings, int currentYear) {
  ReadResult result;
  WrittenDate written;
  result.fits = ReadWrittenDate(date, settings, currentYear, written);
  if (result.fits) {
    result.date = written.date;
    result.windowed = written.windowed;
  }
  return result;
}

CivilDate NextDay(CivilDate date) noexcept {
  if (++date.day > DaysInMonth(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

// The first day after today at whose 00:00 DaysToAnniversary of `date`
// answers. Every leap year brings one, so four years and a day are enough.
std::optional<CivilDate> AnswersAgainFrom(const CivilDate& date, const LocalTime& now) noexcept {
  CivilDate day = now.date;
  for (int i = 0; i < 4 * 366 + 1; ++i) {
    day = NextDay(day);
    if (day.year > kLastYear) return std::nullopt;
    if (DaysToAnniversary(date, LocalTime{day, 0, 0, 0, 0})) return day;
  }
  return std::nullopt;
}

}  // namespace

MacroRefusal DiagnoseMacro(std::string_view params, const std::vector<bool>& notSpace,
                           const DateSettings& settings, const LocalTime& now,
                           LowerCaseFn lowerCase) {
  MacroRefusal refusal;
  if (params.find('#') == std::string_view::npos) {
    refusal.cause = Refusal::kNoHash;
    return refusal;
  }
  const CutParams cut = Cut(params, lowerCase);
  for (const std::string_view part : {cut.datePart, cut.commandPart}) {
    const std::size_t from = static_cast<std::size_t>(part.data() - cut.buffer.data());
    for (std::size_t i = from; i < from + part.size() && i < notSpace.size(); ++i) {
      if (notSpace[i] && kRemovedChars.find(params[i]) == std::string_view::npos) {
        refusal.cause = Refusal::kNotRemoved;
        refusal.offset = i;
        return refusal;
      }
    }
  }
  refusal.date.assign(cut.date);
  if (cut.date.empty()) {
    refusal.cause = Refusal::kNoDate;
    return refusal;
  }
  if (cut.command.empty()) {
    refusal.cause = Refusal::kNoCommand;
    return refusal;
  }
  const std::optional<Command> command = CommandOf(cut.command);
  if (!command) {
    refusal.cause = Refusal::kUnknownCommand;
    refusal.command.assign(cut.command);
    return refusal;
  }
  const ReadResult read = ReadAsWritten(cut.date, settings, now.date.year);
  refusal.read = read.date;
  if (!read.fits) {
    refusal.cause = Refusal::kDateForm;
    return refusal;
  }
  if (!IsValidDate(read.date)) {
    refusal.cause = Refusal::kNoSuchDate;
    return refusal;
  }
  if (*command == Command::DaysLeft && !DaysToAnniversary(read.date, now)) {
    refusal.cause = Refusal::kNoAnniversary;
    refusal.answersFrom = AnswersAgainFrom(read.date, now);
  }
  return refusal;
}

std::optional<WindowedAnswer> WindowedYearAnswer(std::string_view params,
                                                 const DateSettings& settings, const LocalTime& now,
                                                 LowerCaseFn lowerCase) {
  const CutParams cut = Cut(params, lowerCase);
  const std::optional<Command> command = CommandOf(cut.command);
  if (!command) return std::nullopt;
  const ReadResult read = ReadAsWritten(cut.date, settings, now.date.year);
  if (!read.fits || !read.windowed || !IsValidDate(read.date)) return std::nullopt;
  const bool zero =
      *command == Command::Days
          ? DaysLived(read.date, now) == 0 && DayNumber(read.date) > DayNumber(now.date)
      : *command == Command::DaysLeft
          ? false
          : DaysUntil(read.date, now) == 0 && DayNumber(read.date) < DayNumber(now.date);
  if (!zero) return std::nullopt;
  return WindowedAnswer{read.date, *command};
}

}  // namespace vxq
