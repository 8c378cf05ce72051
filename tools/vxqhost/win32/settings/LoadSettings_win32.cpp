#include "vxqhost/win32/settings/LoadSettings_win32.h"
#include "host/core/Messages.h"

#include "host/core/Utf8.h"
#include "host/win32/FixedClock_win32.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/Moment.h"

namespace vxq::host {

namespace {

// The clock reading of a moment, field for field.
SYSTEMTIME ToSystemTime(const Moment& moment) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(moment.year);
  time.wMonth = static_cast<WORD>(moment.month);
  time.wDayOfWeek = static_cast<WORD>(moment.dayOfWeek);
  time.wDay = static_cast<WORD>(moment.day);
  time.wHour = static_cast<WORD>(moment.hour);
  time.wMinute = static_cast<WORD>(moment.minute);
  time.wSecond = static_cast<WORD>(moment.second);
  time.wMilliseconds = static_cast<WORD>(moment.millisecond);
  return time;
}

}  // namespace

std::optional<UINT> AnsiCodePageOf(const std::u16string& locale) {
  const LCID lcid = LocaleNameToLCID(W(locale), 0);
  DWORD codePage = 0;
  if (lcid == 0 ||
      GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(wchar_t)) == 0)
    return std::nullopt;
  return codePage;
}

bool ReadLoadSettings(const std::optional<std::u16string>& locale,
                      const std::optional<std::u16string>& at, LoadSettings& settings,
                      std::u16string& error) {
  if (locale) {
    const LCID lcid = LocaleNameToLCID(W(*locale), 0);
    // A name the system knows only as a custom locale has no LCID of its
    // own: it maps to LOCALE_CUSTOM_UNSPECIFIED, which no thread can take.
    // Whatever the name, the thread locale must read back as set, or the
    // plug-ins would read dates under some other locale.
    const bool taken = lcid != 0 && lcid != LOCALE_CUSTOM_UNSPECIFIED && SetThreadLocale(lcid) &&
                       GetThreadLocale() == lcid;
    if (!taken) {
      error = Say(lcid == 0 ? Msg::kUnknownLocale : Msg::kLocaleNotSettable, {*locale});
      return false;
    }
    settings.threadLocale = lcid;
  }
  if (at) {
    const std::optional<Moment> moment = ParseMoment(*at);
    if (!moment) {
      error =
          Say(Msg::kNoMoment, {*at, Ascii(kMomentForms), Ascii(std::to_string(kFirstMomentYear)),
                               Ascii(std::to_string(kLastMomentYear))});
      return false;
    }
    const SYSTEMTIME time = ToSystemTime(*moment);
    SetFixedTime(time);
    settings.fixedTime = time;
    settings.fixedWhileLoading = InstallFixedClockForLoading();
  }
  return true;
}

}  // namespace vxq::host
