#include "LoadSettings_win32.h"

#include "FixedClock_win32.h"
#include "Moment.h"
#include "Paths_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::W;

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
      error = (lcid == 0 ? u"unknown locale \"" : u"the locale \"") + *locale +
              (lcid == 0 ? u"\" (a name such as ru-RU or en-US)"
                         : u"\" cannot be set as a thread locale on this system");
      return false;
    }
    settings.threadLocale = lcid;
  }
  if (at) {
    const std::optional<vxq::host::Moment> moment = vxq::host::ParseMoment(*at);
    if (!moment) {
      error = u"--at \"" + *at + u"\" is no moment: " + Ascii(vxq::host::kMomentForms) +
              u", a day that exists, years 1601 to 9999";
      return false;
    }
    const SYSTEMTIME time = vxq::host::ToSystemTime(*moment);
    vxq::host::SetFixedTime(time);
    settings.fixedTime = time;
    settings.fixedWhileLoading = vxq::host::InstallFixedClockForLoading();
  }
  return true;
}

std::u16string DateHint() {
  const LCID lcid = GetThreadLocale();
  wchar_t form[80] = L"", separator[8] = L"", name[LOCALE_NAME_MAX_LENGTH] = L"";
  GetLocaleInfoW(lcid, LOCALE_SSHORTDATE, form, 80);
  GetLocaleInfoW(lcid, LOCALE_SDATE, separator, 8);
  LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0);
  auto text = [](const wchar_t* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); };
  return u"dates are read as " + text(form) + u" with '" + text(separator) + u"' under " +
         text(name);
}

}  // namespace vxqhost
