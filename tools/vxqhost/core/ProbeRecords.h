// The records a probe of `vxqhost check` writes on its report channel
// (Probe_win32.h), made and read, and the verdict on its rule that
// they, what the probe's debugger saw and the probe's end give. Portable:
// no <windows.h>.
//
//     KEY step WHAT      the call it is about to make
//     KEY fail REASON    a fault of the rule (UTF-8)
//     KEY untried        the rule found none of the operations it calls
//     KEY end            the rule's work and the unloading have returned
//
// The plug-in runs in the probe's process and can read the key there, so
// the records alone prove nothing: they give the names of the calls and
// the faults. That the rule was tried at all is what the probe's debugger
// sees for itself: the plug-in's file mapped while the probe loads it, a
// signal (kProbeSignal) before each call the probe makes and one after
// the unloading has returned, and the module's unloading between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::host {

// One record as written: `key` (with its space), the kind, a space and
// `text` when there is one, and a line end; the line ends of `text` become
// spaces, so that a record is one line whatever it holds.
std::string ProbeRecord(std::string_view key, std::string_view kind, std::string_view text = {});

// What the records of one probe, each without its key and line end, say.
struct ProbeReport {
  std::string lastStep;               // the last step named
  std::vector<std::string> steps;     // every step named, in order
  std::vector<std::string> failures;  // the REASONs, in order (UTF-8)
  bool untried = false;
  bool ended = false;  // it wrote "end"
};
// `before` is the step blamed when none is named (the probe's start).
ProbeReport ReadProbeRecords(const std::vector<std::string>& records, std::string before);

// The exception code of a probe's signal to its debugger, raised on its
// first thread with kSignalParameters parameters: the signal's kind (a
// SignalKind), the steps reported so far, the faults reported so far. The
// debugger takes it as its own; the process never sees it. (Severity
// "informational" and the customer bit, 0x6..., so that it is no code of
// the system's; the low three bytes are "xqp" in ASCII.)
inline constexpr std::uint32_t kProbeSignal = 0x6F787170;
inline constexpr std::uint32_t kSignalParameters = 3;
enum class SignalKind : std::uint32_t {
  kStep = 1,  // a step was just reported: its call is about to be made
  kEnd = 2,   // the end was just reported: the rule and the unloading have returned
};

// A file as the system tells it from every other: its volume and index.
struct FileId {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

// One thing a probe's debugger saw.
struct Witnessed {
  enum class Kind : std::uint8_t { kSignal, kLoaded, kUnloaded };
  Kind kind = Kind::kSignal;
  SignalKind signal = SignalKind::kStep;  // kSignal
  std::uint32_t steps = 0;                // kSignal
  std::uint32_t faults = 0;               // kSignal
  std::uint32_t base = 0;                 // kLoaded, kUnloaded: where the module lies
  std::optional<FileId> file;             // kLoaded: its file, when the system named it
};

// How one probe ran (ChildProcess_win32.h).
struct ChildRun {
  std::vector<std::string> records;  // what it reported, each without its key and line end
  std::uint32_t exitCode = 0;        // valid when it started
  std::uint32_t crash = 0;           // an exception nobody in it handled; it was ended then
  bool crashedElsewhere = false;     // ... in another thread than its first
  bool timedOut = false;             // reported nothing for too long, and was ended then
  std::u16string startError;         // why it did not start; empty when it did
  std::vector<Witnessed> witnessed;  // what its debugger saw, in order
};

struct Verdict {
  bool passed = false;
  bool untried = false;  // it found none of the operations it calls
  std::vector<std::u16string> reasons;
};

// A rule's verdict from its probe's records, what its debugger saw and how
// the probe ended: kept when the debugger saw the probe signal each step
// and its end, the plug-in's file `plugin` mapped during the first step and
// the module unloaded during the last, the records agree with the signals
// (as many steps, as many faults), none reports a fault, and the probe
// exited with 0 (with 1 when it reported one). A probe that ended (or
// crashed, or hung) before the debugger saw its end is blamed on the last
// step it signalled, whatever the plug-in printed or wrote on the probe's
// channel. `timeoutSeconds` is the limit the probe was held to.
Verdict JudgeProbe(const ChildRun& run, unsigned timeoutSeconds, const FileId& plugin);

}  // namespace vxq::host
