#include "host/win32/Language_win32.h"

#include <windows.h>

#include <string>

namespace vxq::host {

Language ChooseLanguage() {
  wchar_t value[64];
  const DWORD length = GetEnvironmentVariableW(L"VXQ_LANG", value, 64);
  if (length > 0 && length < 64) {
    if (const std::optional<Language> chosen =
            LanguageOf(std::u16string_view(reinterpret_cast<const char16_t*>(value), length)))
      return *chosen;
  }
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? Language::kRussian
                                                                   : Language::kEnglish;
}

}  // namespace vxq::host
