#include "Aevum_win32.h"

#include <windows.h>

#include "AevumWhy.h"
#include "LocaleSnapshot_win32.h"

namespace vxqhost {
namespace {

std::optional<SYSTEMTIME> g_fixedTime;

void LowerCase(char* text, std::size_t length) noexcept {
  CharLowerBuffA(text, static_cast<DWORD>(length));
}

std::string ToAnsi(std::u16string_view character) {
  const auto* units = reinterpret_cast<const wchar_t*>(character.data());
  const int count = static_cast<int>(character.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, units, count, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::u16string LocaleText(LCID locale, LCTYPE type) {
  wchar_t text[256] = L"";
  GetLocaleInfoW(locale, type, text, 256);
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The conditions now: the thread locale the plug-ins loaded under (the
// same snapshot the plug-in takes, by the same code), the clock they see.
vxq::host::AevumSituation TakeSituation() {
  vxq::TakeLocaleSnapshot();
  vxq::host::AevumSituation situation;
  situation.settings = vxq::LocaleDateSettings();
  SYSTEMTIME time;
  if (g_fixedTime)
    time = *g_fixedTime;
  else
    GetLocalTime(&time);
  situation.now = {{time.wYear, time.wMonth, time.wDay},
                   time.wHour,
                   time.wMinute,
                   time.wSecond,
                   time.wMilliseconds};
  const LCID locale = GetThreadLocale();
  situation.shortDateForm = LocaleText(locale, LOCALE_SSHORTDATE);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
  LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0);
  situation.localeName = reinterpret_cast<const char16_t*>(name);
  situation.lowerCase = LowerCase;
  situation.toAnsi = ToAnsi;
  return situation;
}

// Taken once: neither changes while the plug-ins stay loaded (the local
// clock moves, but a run is over long before that matters to a date).
const vxq::host::AevumSituation& Situation() {
  static const vxq::host::AevumSituation situation = TakeSituation();
  return situation;
}

}  // namespace

void SetAevumClock(const LoadSettings& settings) { g_fixedTime = settings.fixedTime; }

std::optional<std::u16string> WhyAevumRefused(const vxq::host::MacroSite& site) {
  return vxq::host::WhyAevumRefused(site.params, site.paramsColumn, Situation());
}

std::optional<std::u16string> AevumNote(const vxq::host::MacroSite& site) {
  return vxq::host::AevumNote(site.params, Situation());
}

}  // namespace vxqhost
