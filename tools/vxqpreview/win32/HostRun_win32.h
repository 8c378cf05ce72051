// One run of vxqhost.exe as a child of the window: its pipes, its job and
// the two threads that feed and read it, so that the window's own thread
// never waits on it.
//
// The child runs in a job object of its own that ends every process in it
// when the job's last handle closes (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE):
// ending a run ends vxqhost and the worker it started, and a window that
// goes away, even by a crash, leaves no child behind. The child inherits
// only its three standard handles (PROC_THREAD_ATTRIBUTE_HANDLE_LIST),
// has no console window (CREATE_NO_WINDOW), and its standard error goes
// into the same pipe as its output, so that anything it says outside the
// JSON lines shows as a finding rather than vanish.
//
// A thread writes the input (the template, as UTF-8) to the child's
// standard input and closes it, so that a template larger than the pipe
// holds cannot block the window; another reads the output and posts each
// line to the window as kLineMessage, then kEndMessage with the exit
// status. Both name the run by its number, and the window drops what an
// ended run still posts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vxq::preview {

// Posted to the window: wParam the run's number, lParam a std::string*
// of whole output lines, each ended by "\n" (but the last of an output
// that ended without one), which the window deletes.
inline constexpr UINT kLineMessage = WM_APP + 1;
// Posted once, last: wParam the run's number, lParam the exit status.
inline constexpr UINT kEndMessage = WM_APP + 2;

class HostRun {
 public:
  // Starts `commandLine` (the program's full path first) and feeds it
  // `input`. False, with `error` the system's error code, when it does not
  // start.
  bool Start(HWND window, std::uint64_t number, const std::u16string& program,
             const std::u16string& commandLine, std::string input, DWORD& error);

  // Ends the run at once: every process of its job, and with it the
  // threads' pipes. What it posts from now on is the window's to drop.
  void End();

  ~HostRun() { End(); }

  // What the run shares with its two threads (HostRun_win32.cpp).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vxq::preview
