// The records a probe of `vxqhost check` writes on its report channel
// (CheckProbe_win32.h), made and read. Portable: no <windows.h>.
//
//     KEY step WHAT      the call it is about to make
//     KEY fail REASON    a fault of the rule (UTF-8)
//     KEY untried        the rule found none of the operations it calls
//     KEY end            the rule's work and the unloading have returned
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxqhost {

// One record as written: `key` (with its space), the kind, a space and
// `text` when there is one, and a line end; the line ends of `text` become
// spaces, so that a record is one line whatever it holds.
std::string ProbeRecord(std::string_view key, std::string_view kind, std::string_view text = {});

// What the records of one probe, each without its key and line end, say.
struct ProbeReport {
  std::string lastStep;               // the last step named
  std::vector<std::string> failures;  // the REASONs, in order (UTF-8)
  bool untried = false;
  bool ended = false;  // it wrote "end"
};
// `before` is the step blamed when none is named (the probe's start).
ProbeReport ReadProbeRecords(const std::vector<std::string>& records, std::string before);

}  // namespace vxqhost
