// lingerer.exe: a process a plug-in leaves behind. "lingerer SECONDS"
// does nothing for SECONDS and ends; every handle it inherited stays open
// meanwhile.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  Sleep(static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) * 1000);
  return 0;
}
