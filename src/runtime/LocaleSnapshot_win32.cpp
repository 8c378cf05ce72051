#include "LocaleSnapshot_win32.h"

#include <windows.h>

#include <string_view>

namespace vxq {
namespace {

DateSettings g_settings = kFallbackDateSettings;

// The locale's value of `type` with user overrides, or nothing when the
// locale gives none or it does not fit `buffer`.
std::string_view LocaleText(LCID locale, LCTYPE type, char* buffer, int size) noexcept {
  const int written = GetLocaleInfoA(locale, type, buffer, size);  // counts the NUL
  return written > 0 ? std::string_view{buffer, static_cast<std::size_t>(written - 1)}
                     : std::string_view{};
}

}  // namespace

void TakeLocaleSnapshot() noexcept {
  const LCID locale = GetThreadLocale();
  char separator[8];
  char format[256];  // a short date pattern of up to 255 characters
  const std::string_view sdate = LocaleText(locale, LOCALE_SDATE, separator, sizeof separator);
  const std::string_view pattern = LocaleText(locale, LOCALE_SSHORTDATE, format, sizeof format);
  g_settings.separator = sdate.empty() ? kFallbackDateSettings.separator : DateSeparatorOf(sdate);
  g_settings.order = pattern.empty() ? kFallbackDateSettings.order : DateOrderOf(pattern);
}

const DateSettings& LocaleDateSettings() noexcept { return g_settings; }

}  // namespace vxq
