// The module's start-up and shut-down: all the preparation there is happens
// here, while the loader holds its lock. The exports prepare nothing; each
// works at once on the record it is given.
#include <windows.h>

#include "LocaleSnapshot_win32.h"
#include "PluginHeap_win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);          // no per-thread work
      if (!vxq::StartPluginHeap()) return FALSE;  // the load fails
      vxq::TakeLocaleSnapshot();
      break;
    case DLL_PROCESS_DETACH:
      // On FreeLibrary the heap goes as a whole, with every block still in
      // it. When the process is ending (reserved is set) the system takes
      // everything back and other threads may have stopped anywhere, so
      // nothing is touched.
      if (reserved == nullptr) vxq::StopPluginHeap();
      break;
    default: break;
  }
  return TRUE;
}
