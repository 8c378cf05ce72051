// A console program started from Explorer (a double click, a shortcut)
// gets a console of its own that closes the moment it ends, so that
// whatever it printed flashes and is gone. vxqhost notices that its
// console was made for it alone and keeps the window open: without a
// command it explains where it is meant to run; after a command it waits
// for Enter before the window closes.
#pragma once

namespace vxq::host {

// True when no other process shares the console, so that it was made for
// this one, the console has a window a person sees, and the Linux wrapper
// (which says so, Invocation_win32.h) did not start it.
bool ConsoleIsOwnAlone();

// Says, in the user's language, that vxqhost runs in a command window, how
// to open one in its folder and the first command to type.
void ExplainCommandLine();

// "Press Enter to close this window.", then waits for Enter (or the end of
// the console's input).
void WaitForEnter();

}  // namespace vxq::host
