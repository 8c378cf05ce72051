// What the host says when a plug-in crashes in one of its calls: which
// plug-in, which call, for which macro, and nothing else. Before each call
// into a plug-in the host names it in a CallGuard; an exception that nobody
// handles reaches the process's unhandled-exception filter, which writes
//
//     vxqhost: faulty.vxq crashed in VXQ_Process for the macro at <stdin>:2:5 (exception
//     0xC0000005)
//
// on standard error and ends the process with status 2 before anything was
// written to standard output (the host writes its output only once every
// macro is answered). The filter sees only what nobody handled, so a
// plug-in that raises and handles exceptions of its own is left alone.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace vxqhost {

// Writes the texts of `parts` one after the other, then
// " (exception 0xCODE)" and a line end, to `stream`, cut short past 1 KiB.
// For unhandled-exception filters: it neither allocates nor touches a heap.
void WriteCrashLine(HANDLE stream, std::initializer_list<const char*> parts, DWORD code) noexcept;

// Takes the words of the crash lines, " (exception 0x", from the message
// table in the current language; once, when the language is chosen.
void TranslateCrashLines();

// Installs the filter; once per process.
void ReportPluginCrashes();

// Names the call in progress for as long as it lives; the one it replaced
// comes back after it. `what` is the whole description after "vxqhost: ",
// up to " (exception ...)".
class CallGuard {
 public:
  explicit CallGuard(const std::u16string& what);
  ~CallGuard();
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
  std::string previous_;
};

}  // namespace vxqhost
