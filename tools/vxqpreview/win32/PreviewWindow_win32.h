// The window of vxqpreview.exe: the template, what it expands to, the
// findings, the plug-ins of the folder and the settings the plug-ins see.
// Every expansion is a run of vxqhost.exe (HostRun_win32.h); the window
// itself never loads a plug-in and never waits on a child.
#pragma once

#include <windows.h>

#include <string>

namespace vxq::preview {

// How the program was started: the command line's settings.
struct StartSettings {
  std::u16string plugins;  // --plugins DIR; empty: the program's folder
  std::u16string locale;   // --locale NAME; empty: the user's
  std::u16string moment;   // --at MOMENT; empty: the clock
  std::u16string timeout;  // --timeout SECONDS; empty: vxqhost's own
  std::u16string file;     // a template file to open
};

// Creates and shows the window; false when it cannot be made.
bool CreatePreviewWindow(HINSTANCE instance, const StartSettings& settings, int show);

// The message loop, with the window's keys and Tab between its controls;
// returns the program's exit status.
int RunMessageLoop();

}  // namespace vxq::preview
