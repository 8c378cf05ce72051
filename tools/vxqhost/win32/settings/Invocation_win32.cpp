#include "vxqhost/win32/settings/Invocation_win32.h"

#include <windows.h>

#include <string_view>

#include "host/core/Messages.h"
#include "host/win32/Paths_win32.h"

namespace vxq::host {

std::optional<std::u16string> Environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  if (length == 0 || length >= 1024) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(value), length);
}

namespace {

// VXQ_HOST_FOLDER when it is the Linux path of this program's own folder as
// Wine shows it (drive Z: is the Linux root): what the wrapper alone sets.
// A value a user's environment happens to hold names some other folder,
// and none of the wrapper's variables is taken then.
std::optional<std::u16string> WrapperFolder() {
  const std::optional<std::u16string> folder = Environment(L"VXQ_HOST_FOLDER");
  if (!folder || folder->empty() || folder->front() != u'/') return std::nullopt;
  std::u16string shown = u"Z:" + *folder;
  for (char16_t& unit : shown)
    if (unit == u'/') unit = u'\\';
  const std::u16string own = ProgramFolder();
  const bool same = own.size() == shown.size() && (own[0] == u'Z' || own[0] == u'z') &&
                    std::u16string_view(own).substr(1) == std::u16string_view(shown).substr(1);
  return same ? folder : std::nullopt;
}

}  // namespace

std::u16string ProgramName() {
  return UnderLinuxWrapper() ? Environment(L"VXQ_HOST_NAME").value_or(u"vxqhost") : u"vxqhost";
}

std::u16string DefaultPluginFolder() { return ProgramFolder(); }

std::u16string ShownDefaultPluginFolder() {
  return WrapperFolder().value_or(DefaultPluginFolder());
}

char16_t ShownSeparator() { return UnderLinuxWrapper() ? u'/' : u'\\'; }

bool UnderLinuxWrapper() { return WrapperFolder().has_value(); }

bool TypedOnLinuxTerminal() {
  return UnderLinuxWrapper() && Environment(L"VXQ_HOST_INPUT") == u"terminal";
}

std::u16string EndOfTypedInput(bool console) {
  // A terminal's key has the same name in every language.
  return console ? Say(Msg::kEndConsole) : u"Ctrl+D";
}

}  // namespace vxq::host
