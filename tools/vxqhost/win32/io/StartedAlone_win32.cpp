#include "vxqhost/win32/io/StartedAlone_win32.h"

#include <windows.h>

#include "host/core/Messages.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"

namespace vxq::host {

bool ConsoleIsOwnAlone() {
  // Under the Linux wrapper Wine makes a console of the terminal, for the
  // host alone too; but there the user typed a command, and the wrapper
  // says so (Invocation_win32.h).
  if (UnderLinuxWrapper()) return false;
  // A console made without a window (CREATE_NO_WINDOW: a window program
  // such as vxqpreview.exe runs the host so) is the host's alone too, but
  // nobody sees it or can press Enter in it.
  if (GetConsoleWindow() == nullptr) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void ExplainCommandLine() { WriteOut(Say(Msg::kStartedAlone, {ProgramFolder()})); }

void WaitForEnter() {
  WriteOut(u"\n" + Say(Msg::kPressEnter) + u"\n");
  const UniqueHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
  if (!input) return;
  FlushConsoleInputBuffer(input.get());
  wchar_t typed[64];
  DWORD read = 0;
  // The line-input mode gives the line once Enter ends it.
  while (ReadConsoleW(input.get(), typed, 64, &read, nullptr) && read != 0) {
    const std::wstring_view line(typed, read);
    if (line.find_first_of(L"\r\n") != std::wstring_view::npos) break;
  }
}

}  // namespace vxq::host
