// The records a probe of `vxqhost check` writes on its report channel
// (CheckProbe_win32.h), made and read, and the verdict on its rule that
// they and the probe's end give. Portable: no <windows.h>.
//
//     KEY step WHAT      the call it is about to make
//     KEY fail REASON    a fault of the rule (UTF-8)
//     KEY untried        the rule found none of the operations it calls
//     KEY end            the rule's work and the unloading have returned
#pragma once

#include <cstdint>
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

// How one probe ran (ChildProcess_win32.h).
struct ChildRun {
  std::vector<std::string> records;  // what it reported, each without its key and line end
  std::uint32_t exitCode = 0;        // valid when it started
  std::uint32_t crash = 0;           // an exception nobody in it handled; it was ended then
  bool crashedElsewhere = false;     // ... in another thread than its first
  bool timedOut = false;             // reported nothing for too long, and was ended then
  std::u16string startError;         // why it did not start; empty when it did
};

struct Verdict {
  bool passed = false;
  bool untried = false;  // it found none of the operations it calls
  std::vector<std::u16string> reasons;
};

// A rule's verdict from its probe's records and how the probe ended: kept
// when the probe wrote its "end" record after the rule's work, reported no
// fault, and exited with 0 (with 1 when it reported one). A probe that
// ended (or crashed, or hung) before its end is blamed on the last call it
// named, whatever the plug-in printed. `timeoutSeconds` is the limit the
// probe was held to.
Verdict JudgeProbe(const ChildRun& run, unsigned timeoutSeconds);

}  // namespace vxqhost
