#include "vxqhost/win32/io/Diagnostics_win32.h"

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/SystemMessage.h"
#include "vxqhost/win32/io/Console_win32.h"

namespace vxq::host {

int Refuse(const std::u16string& message) {
  WriteErr(u"vxqhost: " + message + u"\n");
  return kExitUsage;
}

void Warn(const std::u16string& message) { WriteErr(u"vxqhost: " + message + u"\n"); }

namespace {
std::u16string g_interruptedText;
std::string g_interruptedBytes;  // its UTF-8
}  // namespace

void PrepareInterrupted() {
  g_interruptedText = u"vxqhost: " + Say(Msg::kInterrupted) + u"\n";
  g_interruptedBytes = EncodeUtf8(g_interruptedText);
}

void SayInterrupted() noexcept { WriteErrPrepared(g_interruptedText, g_interruptedBytes); }

std::u16string SystemError(DWORD code) {
  // In the language of the host's messages where the system has it, else
  // in the user's language.
  const DWORD wanted = CurrentLanguage() == Language::kRussian
                           ? DWORD{MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA)}
                           : DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  wchar_t* message = nullptr;
  DWORD length = 0;
  for (const DWORD language : {wanted, DWORD{0}}) {
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length != 0) break;
  }
  const std::u16string_view said =
      length != 0 && message != nullptr
          ? std::u16string_view(reinterpret_cast<const char16_t*>(message), length)
          : std::u16string_view();
  std::u16string text = SystemErrorText(code, said);
  if (message != nullptr) LocalFree(message);
  return text;
}

std::u16string OutputFailure() { return Say(Msg::kCannotWriteWhy, {SystemError(GetLastError())}); }

int OutputFailed() { return Refuse(OutputFailure()); }

}  // namespace vxq::host
