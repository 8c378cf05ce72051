// What the host says when a run stops in a plug-in's hands: a call that
// crashed, ended the process or did not return in time, a plug-in's own
// thread that crashed, and where the output ends. Each message is whole,
// built here and nowhere else, for the line after "vxqhost: ". Portable: no
// <windows.h>.
//
//     faulty.vxq crashed in VXQ_Process for the macro at <stdin>:2:5 (exception 0xC0000005)
//     hostile.vxq ended the process while loading (exit status 0)
//     hostile.vxq hung in VXQ_Process for the macro at <arg>:1:1: no return within 30 s
//         (--timeout sets the limit)
//     the output ends in its line 3 after 17 characters; the run stopped there
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::host {

// The macro a call is made for, in parts, for the records programs read
// (vxqhost --json): views the caller keeps alive for the call.
struct CallSite {
  std::u16string_view file = {};  // as messages name the template
  std::size_t line = 0;
  std::size_t column = 0;
  std::u16string_view macro = {};  // as written
};

// A call into a plug-in, as the host names it in its messages.
struct PluginCall {
  std::u16string plugin;  // the plug-in's file, as messages show it: "faulty.vxq"
  std::u16string call;    // "in VXQ_Process", "while loading", "while unloading"
  std::u16string place;   // the macro's "SOURCE:LINE:COLUMN", or empty
  // The same place in parts (line 0 when there is none), and the macro.
  std::u16string file = {};
  std::size_t line = 0;
  std::size_t column = 0;
  std::u16string macro = {};
};

std::u16string CrashedMessage(const PluginCall& call, std::uint32_t exception);
std::u16string EndedMessage(const PluginCall& call, std::uint32_t exitStatus);
std::u16string HungMessage(const PluginCall& call, unsigned seconds);

// A thread other than the host's own crashed in (or was started by) the
// module `module`, a file name; empty when no module is known.
std::u16string ThreadCrashedMessage(std::u16string_view module, std::uint32_t exception);
// The host's own code crashed, outside every plug-in call.
std::u16string HostCrashedMessage(std::uint32_t exception);
// The process ended while no plug-in call was in progress and before the
// command was done: most likely a plug-in's own thread ended it.
std::u16string EndedOutsideCallsMessage(std::uint32_t exitStatus);

// Counts what went to standard output, to say where it stops.
class OutputTally {
 public:
  void Add(std::u16string_view text);
  bool empty() const { return units_ == 0; }
  // "the output ends after its line 12; ...", or "in its line 13 after 40
  // characters; ..." when the last line has no line end.
  std::u16string StopsMessage() const;

 private:
  std::uint64_t units_ = 0;
  std::uint64_t lineEnds_ = 0;
  std::uint64_t lastLineCharacters_ = 0;  // characters (not units) after the last "\n"
};

}  // namespace vxq::host
