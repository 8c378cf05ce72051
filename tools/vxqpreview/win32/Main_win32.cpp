// vxqpreview: a window over vxqhost for the users who never open a
// command window. Started by a double click, or with a template file as
// its argument ("Open with", a file dropped on the program):
//
//   vxqpreview.exe [--plugins DIR] [--locale NAME] [--at MOMENT] [--timeout SECONDS] [FILE]
//
// The options are vxqhost's, handed on to every run as they are; vxqhost
// checks their values and says what is wrong with one in the window's
// findings. The language is vxqhost's choice (VXQ_LANG, else the display
// language), and the runs are told it through VXQ_LANG, so that the
// findings come in the window's language.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "host/core/Messages.h"
#include "host/win32/Language_win32.h"
#include "vxqpreview/win32/PreviewWindow_win32.h"

namespace {

std::u16string Text(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The command line's settings: each option takes the word after it; the
// first other word is the file. An option without its word is ignored, as
// a double click can bring no options at all.
vxq::preview::StartSettings ReadCommandLine() {
  vxq::preview::StartSettings settings;
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return settings;
  for (int i = 1; i < count; ++i) {
    const std::wstring arg = args[i];
    std::u16string* option = nullptr;
    if (arg == L"--plugins")
      option = &settings.plugins;
    else if (arg == L"--locale")
      option = &settings.locale;
    else if (arg == L"--at")
      option = &settings.moment;
    else if (arg == L"--timeout")
      option = &settings.timeout;
    if (option != nullptr) {
      if (i + 1 < count) *option = Text(args[++i]);
    } else if (settings.file.empty()) {
      settings.file = Text(args[i]);
    }
  }
  LocalFree(args);
  return settings;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The vxqhost.exe it runs speaks the same language.
  const vxq::host::Language language = vxq::host::ChooseLanguage();
  vxq::host::SetLanguage(language);
  SetEnvironmentVariableW(L"VXQ_LANG", language == vxq::host::Language::kRussian ? L"ru" : L"en");
  if (!vxq::preview::CreatePreviewWindow(instance, ReadCommandLine(), show)) return 1;
  return vxq::preview::RunMessageLoop();
}
