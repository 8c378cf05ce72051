/* The bare program the host's start is measured against (host_cost.py):
   a static MinGW console program that prints one line and ends.

   Two floors beside it, from the same program: with the word "user32" it
   loads user32.dll first, as every process that loads vxqaevum.vxq does
   (the plug-in imports it); with "start" it starts itself again with the
   words after "start" and waits for that process to end, as the host's
   supervisor starts its worker. So `hello.exe start user32` does the
   least a run of the host with vxqaevum.vxq can do: two processes, the
   second with user32.

   And what the reason lines' way out costs through a pipe: with "pipe
   BYTES" it starts itself again with "write BYTES", which writes that many
   bytes to its standard output in pieces of 64 KiB, a pipe of the first
   process's, and the first writes what it reads to its own standard
   error, as a supervisor would with what its worker writes. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kPiece = 1 << 16 };
static char piece[kPiece];

/* Writes `bytes` bytes of "x" to standard output, a piece at a time. */
static int Write(unsigned long long bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  memset(piece, 'x', sizeof piece);
  while (bytes > 0) {
    const DWORD size = bytes < kPiece ? (DWORD)bytes : kPiece;
    DWORD written = 0;
    if (!WriteFile(out, piece, size, &written, NULL) || written == 0) return 1;
    bytes -= written;
  }
  return 0;
}

/* Starts "write BYTES" with its standard output a pipe of this process's,
   and writes what comes to standard error. */
static int Pipe(const char* bytes) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 1 << 20)) return 1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  char line[MAX_PATH + 64] = "\"";
  if (GetModuleFileNameA(NULL, line + 1, MAX_PATH) == 0) return 1;
  strcat(line, "\" write ");
  strncat(line, bytes, 20);
  STARTUPINFOA startup = {sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) return 1;
  CloseHandle(writeEnd);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD got = 0, written = 0;
  while (ReadFile(readEnd, piece, sizeof piece, &got, NULL) && got > 0)
    if (!WriteFile(err, piece, got, &written, NULL)) return 1;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[1], "write") == 0) return Write(strtoull(argv[2], NULL, 10));
  if (argc > 2 && strcmp(argv[1], "pipe") == 0) return Pipe(argv[2]);
  if (argc > 1 && strcmp(argv[1], "start") == 0) {
    char line[MAX_PATH + 64] = "\"";
    if (GetModuleFileNameA(NULL, line + 1, MAX_PATH) == 0) return 1;
    strcat(line, "\"");
    for (int i = 2; i < argc && strlen(line) + strlen(argv[i]) + 2 < sizeof line; ++i) {
      strcat(line, " ");
      strcat(line, argv[i]);
    }
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
      return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "user32") == 0 && LoadLibraryA("user32.dll") == NULL) return 1;
  puts("hello");
  return 0;
}
