// Prints how many processes share this program's console (0 without one):
// the condition vxqhost's double-click guard reads, shown for the test that
// sets it up.
#include <windows.h>

#include <cstdio>

int main() {
  DWORD processes[16];
  std::printf("%lu\n", GetConsoleProcessList(processes, 16));
  return 0;
}
