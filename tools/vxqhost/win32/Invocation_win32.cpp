/*
 * Answers questions about how the host was started from environment variables, read afresh at each
 * call, with a fallback where one is unset.
 */
#include "Invocation_win32.h"

#include <windows.h>

#include "Messages.h"
#include "Paths_win32.h"

namespace vxqhost {

std::optional<std::u16string> Environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  // When the value doesn't fit, the call returns the size needed, terminator included: 1023 units
  // give 1023 and pass, 1024 give 1025 and are refused. An empty value counts as unset.
  if (length == 0 || length >= 1024) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(value), length);
}

std::u16string ProgramName() { return Environment(L"VXQ_HOST_NAME").value_or(u"vxqhost"); }

std::u16string DefaultPluginFolder() { return vxq::host::ProgramFolder(); }

std::u16string ShownDefaultPluginFolder() {
  return Environment(L"VXQ_HOST_FOLDER").value_or(DefaultPluginFolder());
}

char16_t ShownSeparator() { return UnderLinuxWrapper() ? u'/' : u'\\'; }

bool UnderLinuxWrapper() { return Environment(L"VXQ_HOST_FOLDER").has_value(); }

bool TypedOnLinuxTerminal() { return Environment(L"VXQ_HOST_INPUT") == u"terminal"; }

std::u16string EndOfTypedInput(bool console) {
  // A terminal's key has the same name in every language.
  return console ? vxq::host::Say(vxq::host::Msg::kEndConsole) : u"Ctrl+D";
}

}  // namespace vxqhost
