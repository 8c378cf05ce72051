/*
 * Turns findings, refusals and system error codes into lines or JSON records on the standard
 * streams. Both Refuse forms end in Report, which picks the stream by the flag SetJsonOutput sets,
 * and OutputFailed joins them with a text made from the last error. An interruption takes two
 * steps: the Prepare functions build its text in globals, and the Say functions only write those
 * out, so preparation has to come first.
 */
#include "vxqhost/win32/io/Diagnostics_win32.h"

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/SystemMessage.h"
#include "vxqhost/win32/io/Console_win32.h"

namespace vxq::host {

namespace {
bool g_json = false;
}  // namespace

void SetJsonOutput(bool json) { g_json = json; }
bool JsonOutput() { return g_json; }

void Report(const Finding& finding) {
  if (g_json && WriteOut(FindingJson(finding))) return;
  WriteErr(u"vxqhost: " + FindingText(finding) + u"\n");
}

int Refuse(const Finding& fault) {
  Report(fault);
  return kExitUsage;
}

int Refuse(const std::u16string& message) {
  return Refuse(Finding{.kind = FindingKind::kError, .message = message});
}

void Warn(const std::u16string& message) { WriteErr(u"vxqhost: " + message + u"\n"); }

namespace {
// Kept in both forms because standard error is tested for a console only at the write. Until
// PrepareInterrupted runs both are empty and nothing is printed.
std::u16string g_interruptedText;
std::string g_interruptedBytes;  // its UTF-8
}  // namespace

void PrepareInterrupted() {
  g_interruptedText = u"vxqhost: " + Say(Msg::kInterrupted) + u"\n";
  g_interruptedBytes = EncodeUtf8(g_interruptedText);
}

void SayInterrupted() noexcept { WriteErrPrepared(g_interruptedText, g_interruptedBytes); }

namespace {
std::string g_interruptedJson;  // the two records' UTF-8
}  // namespace

void PrepareInterruptedJson(int status) {
  g_interruptedJson =
      EncodeUtf8(FindingJson({.kind = FindingKind::kError, .message = Say(Msg::kInterrupted)}) +
                 EndJson(status));
}

// Calls WriteFile directly, since WriteOut converts into a buffer that may have to grow.
void SayInterruptedJson() noexcept {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), g_interruptedJson.data(),
            static_cast<DWORD>(g_interruptedJson.size()), &written, nullptr);
}

std::u16string SystemError(DWORD code) {
  // In the language of the host's messages where the system has it, else
  // in the user's language.
  const DWORD wanted = CurrentLanguage() == Language::kRussian
                           ? DWORD{MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA)}
                           : DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  wchar_t* message = nullptr;
  DWORD length = 0;
  for (const DWORD language : {wanted, DWORD{0}}) {
    // Without IGNORE_INSERTS a text with a placeholder, such as the %1 in that of error 193, would
    // need arguments, and none are passed.
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length != 0) break;
  }
  const std::u16string_view said =
      length != 0 && message != nullptr
          ? std::u16string_view(reinterpret_cast<const char16_t*>(message), length)
          : std::u16string_view();
  // `said` points into the buffer FormatMessageW allocated, so the text is built before that is
  // freed.
  std::u16string text = SystemErrorText(code, said);
  if (message != nullptr) LocalFree(message);
  return text;
}

// Has to run straight after the failed write, before another system call replaces the last error.
std::u16string OutputFailure() { return Say(Msg::kCannotWriteWhy, {SystemError(GetLastError())}); }

int OutputFailed() { return Refuse(OutputFailure()); }

}  // namespace vxq::host
