// Runs its arguments as one command line in a console without a window
// (CREATE_NO_WINDOW), as a window program runs vxqhost.exe behind its own
// window, with this program's standard streams; its exit status is the
// child's. The child is alone in that console, as after a double click,
// but nobody can see the console or type Enter into it.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started))
    return 125;
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}
