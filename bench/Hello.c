/* The bare program the host's start is measured against (host_cost.py):
   a static MinGW console program that prints one line and ends.

   Two floors beside it, from the same program: with the word "user32" it
   loads user32.dll first, as every process that loads vxqaevum.vxq does
   (the plug-in imports it); with "start" it starts itself again with the
   words after "start" and waits for that process to end, as the host's
   supervisor starts its worker. So `hello.exe start user32` does the
   least a run of the host with vxqaevum.vxq can do: two processes, the
   second with user32. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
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
