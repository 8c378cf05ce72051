// What the host warns of after loading a folder's plug-ins, each a warning
// naming its plug-in's file: every file that is no plug-in, with why; every plug-in
// --at does not reach, or reaches only after it loaded; every identifier
// that no macro can name; every identifier that two plug-ins share (the
// first in the order of their file names answers, its ASCII letters
// compared without regard to case). Portable: no <windows.h>.
#pragma once

#include <string>
#include <vector>

#include "host/core/Findings.h"

namespace vxq::host {

// What a loaded plug-in is called, and what --at made of its clock.
struct PluginFacts {
  std::u16string shownPath;  // as in messages: the path as the user wrote it
  std::u16string fullPath;   // as loaded
  std::u16string fileName;   // "vxqaevum.vxq"
  std::u16string id;
  bool clockMissed = false;  // --at given, but it does not call GetLocalTime of kernel32
  bool clockLate = false;    // --at given, but it got the fixed clock only after it loaded
};

// A file of the folder that is no plug-in, and why.
struct RefusedPlugin {
  std::u16string shownPath;
  std::u16string why;       // "is not a Windows DLL (no MZ header)"
  std::u16string fileName = {};  // "junk.vxq"
};

// "faulty.vxq does not call GetLocalTime of kernel32; --at does not reach
// its clock"
std::u16string ClockMissedWarning(const PluginFacts& plugin);

// "faulty.vxq got the --at clock only after it loaded; a clock it read
// while loading showed the real time"
std::u16string ClockLateWarning(const PluginFacts& plugin);

// The warnings of a folder whose files `refused` are no plug-ins and whose
// plug-ins `loaded` loaded, in the order of their file names: first the
// files refused, then each plug-in's own, then the identifiers shared.
std::vector<Finding> FolderWarnings(const std::vector<RefusedPlugin>& refused,
                                           const std::vector<const PluginFacts*>& loaded);

}  // namespace vxq::host
