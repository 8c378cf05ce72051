#include "aevum/Aevum_win32.h"

#include <windows.h>

#include <vector>

#include "aevum/AevumWhy.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/VersionFunctions_win32.h"
#include "host/win32/Wide_win32.h"
#include "runtime/LocaleSnapshot_win32.h"

namespace vxq::host {
namespace {

std::optional<SYSTEMTIME> g_fixedTime;

// The plug-in's own lower-casing, user32's CharLowerBuffA, taken from the
// module only when a reason needs it: imported, user32 would be loaded in
// every run of the host, the supervisor's too, and under Wine its start
// costs some 24 ms a process (BENCHMARKS.md, "The host's own cost"). Where
// it is needed, vxqaevum.vxq has loaded it already.
void LowerCase(char* text, std::size_t length) noexcept {
  using CharLowerBuffAFn = DWORD(WINAPI*)(LPSTR, DWORD);
  static const auto lower = reinterpret_cast<CharLowerBuffAFn>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"user32.dll"), "CharLowerBuffA")));
  if (lower != nullptr) lower(text, static_cast<DWORD>(length));
}

// Appends the bytes of `text` in the ANSI code page to `bytes`.
void ToAnsi(std::u16string_view text, std::string& bytes) {
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  const int count = static_cast<int>(text.size());
  if (count == 0) return;
  // One call where a byte a unit is room enough, as it is for every text in
  // a single-byte code page (every answered macro is converted for its
  // note); the size asked for first only where it is not.
  const std::size_t before = bytes.size();
  bytes.resize(before + text.size());
  const int made =
      WideCharToMultiByte(CP_ACP, 0, units, count, bytes.data() + before, count, nullptr, nullptr);
  if (made > 0) {
    bytes.resize(before + static_cast<std::size_t>(made));
    return;
  }
  const int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
  bytes.resize(before + static_cast<std::size_t>(size > 0 ? size : 0));
  if (size > 0)
    WideCharToMultiByte(CP_ACP, 0, units, count, bytes.data() + before, size, nullptr, nullptr);
}

std::u16string LocaleText(LCID locale, LCTYPE type) {
  wchar_t text[256] = L"";
  GetLocaleInfoW(locale, type, text, 256);
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The clock the plug-ins see. A template streamed through a pipe may be
// expanded over midnight, and a reason must speak of the day the answer
// was refused on, so the clock is read again once a second has passed
// (GetTickCount, which reads no clock of the system's, tells; GetLocalTime
// on every answer would cost half the plug-in's own call).
vxq::LocalTime Now() {
  static SYSTEMTIME time;
  static DWORD readAt = 0;
  static bool read = false;
  if (g_fixedTime) {
    time = *g_fixedTime;
  } else if (const DWORD tick = GetTickCount(); !read || tick - readAt >= 1000) {
    GetLocalTime(&time);
    readAt = tick;
    read = true;
  }
  return vxq::LocalTime{{time.wYear, time.wMonth, time.wDay},
                        time.wHour,
                        time.wMinute,
                        time.wSecond,
                        time.wMilliseconds};
}

// The situation of `locale` at the clock's present reading. Its texts are
// copied again only when the locale is another (every answered macro asks
// it, for its note: a copy of them each time costs a third of the
// plug-in's call); the clock is read every time.
const AevumSituation& Situation(const AevumLocale& locale) {
  static AevumSituation situation;
  static bool made = false;
  if (!made || situation.settings.separator != locale.settings.separator ||
      situation.settings.order != locale.settings.order ||
      situation.shortDateForm != locale.shortDateForm || situation.localeName != locale.localeName) {
    situation = {locale.settings, Now(), locale.shortDateForm, locale.localeName, LowerCase, ToAnsi};
    made = true;
  } else {
    situation.now = Now();
  }
  return situation;
}

// The version record's text `name` in the translation `translation`, or
// empty.
std::u16string VersionText(const std::vector<BYTE>& record, DWORD translation, const char* name) {
  // "\\StringFileInfo\\041904e3\\NAME": the language, then the code page.
  std::u16string query = u"\\StringFileInfo\\";
  for (const WORD part : {LOWORD(translation), HIWORD(translation)})
    for (int shift = 12; shift >= 0; shift -= 4)
      query += u"0123456789abcdef"[(part >> shift) & 0xF];
  query += u"\\" + Ascii(name);
  void* value = nullptr;
  UINT length = 0;
  if (!QueryVersionValue(record.data(), W(query), &value, &length) || value == nullptr ||
      length == 0)
    return {};
  const auto* text = static_cast<const char16_t*>(value);
  std::u16string result(text, length);
  result.resize(std::char_traits<char16_t>::length(result.c_str()));
  return result;
}

}  // namespace

bool IsAevumModule(const std::u16string& path) {
  const DWORD size = VersionInfoSize(W(path));
  if (size == 0) return false;
  std::vector<BYTE> record(size);
  if (!ReadVersionInfo(W(path), size, record.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  if (!QueryVersionValue(record.data(), L"\\VarFileInfo\\Translation", &value, &length))
    return false;
  const auto* translations = static_cast<const DWORD*>(value);
  // As res/vxqaevum.rc writes them.
  for (UINT i = 0; i < length / sizeof(DWORD); ++i)
    if (VersionText(record, translations[i], "InternalName") == u"vxqaevum" &&
        VersionText(record, translations[i], "OriginalFilename") == u"vxqaevum.vxq" &&
        VersionText(record, translations[i], "ProductName") == u"VXQ Aevum")
      return true;
  return false;
}

AevumLocale TakeAevumLocale() {
  // The same snapshot the plug-in takes, by the same code.
  vxq::TakeLocaleSnapshot();
  AevumLocale locale;
  locale.settings = vxq::LocaleDateSettings();
  const LCID thread = GetThreadLocale();
  locale.shortDateForm = LocaleText(thread, LOCALE_SSHORTDATE);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
  LCIDToLocaleName(thread, name, LOCALE_NAME_MAX_LENGTH, 0);
  locale.localeName = reinterpret_cast<const char16_t*>(name);
  return locale;
}

void SetAevumClock(const std::optional<SYSTEMTIME>& fixedTime) { g_fixedTime = fixedTime; }

std::optional<std::u16string> WhyAevumRefused(const MacroSite& site, const AevumLocale& locale) {
  return WhyAevumRefused(site.params, site.paramsColumn, Situation(locale));
}

std::optional<std::u16string> AevumNote(const MacroSite& site, std::u16string_view answer,
                                        const AevumLocale& locale) {
  // A note says why an answer is 0 days. Any other count, which an answer's
  // first digit tells ("8749 дней"), has none, and its macro need not be
  // read again (that reading cost half the plug-in's own call).
  if (!answer.empty() && answer.front() >= u'1' && answer.front() <= u'9') return std::nullopt;
  return AevumNote(site.params, Situation(locale));
}

}  // namespace vxq::host
