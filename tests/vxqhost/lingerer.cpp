// lingerer.exe: a process a plug-in leaves behind. "lingerer SECONDS"
// does nothing for SECONDS and ends; every handle it inherited stays open
// meanwhile. "lingerer SECONDS chatter" writes lines to its standard
// output as fast as they are taken meanwhile, as a process that logs a
// flood would.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return 2;
  const DWORD seconds = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  if (argc == 2) {
    Sleep(seconds * 1000);
    return 0;
  }
  const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (GetTickCount64() < end) {
    DWORD written = 0;
    if (!WriteFile(output, "LINGERER-CHATTER\n", 17, &written, nullptr)) Sleep(10);
  }
  return 0;
}
