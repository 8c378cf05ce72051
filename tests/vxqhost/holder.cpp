// A Windows program that holds a file open, as an editor or a logger
// does, for the tests of how the host opens templates: "holder FILE TEXT
// SHARE" creates FILE, writes TEXT to it, says "held" on standard output
// and keeps the file open, for writing, until its standard input ends.
// SHARE is "read" (others may read it; a writer's usual mode) or "none"
// (no other opening at all).
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const DWORD share = std::wcscmp(argv[3], L"read") == 0 ? FILE_SHARE_READ : 0;
  const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  char text[1024];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, text, sizeof text, nullptr, nullptr) - 1;
  DWORD written = 0;
  if (length < 0 || !WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr)) return 4;
  const char held[] = "held\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), held, sizeof held - 1, &written, nullptr);
  char rest[64];
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), rest, sizeof rest, &read, nullptr) && read != 0) {
  }
  CloseHandle(file);
  return 0;
}
