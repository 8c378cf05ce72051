// When the window starts an expansion, and which results it shows: a
// small state machine that takes the time as an argument, so that the
// tests drive it with a clock of their own. Portable: no <windows.h>.
//
// Every change (the template, the folder, the moment, the locale) starts
// a pause of kPause; a change within the pause starts it again, so that
// typing runs nothing until the typist stops. At the pause's end a run
// starts, with a number of its own. A change while a run is under way
// replaces it: the run is to be ended at once (Changed says which), and
// whatever it still reports is dropped (Shows is false for it), since it
// expanded a template that is no longer the one in the window.
#pragma once

#include <cstdint>
#include <optional>

namespace vxq::preview {

using Millis = std::uint64_t;     // a time, in milliseconds of a steady clock
using RunNumber = std::uint64_t;  // a run, from 1; 0 is none

inline constexpr Millis kPause = 300;

class Schedule {
 public:
  // A change at `now`. The run to end, when one was under way.
  std::optional<RunNumber> Changed(Millis now);

  // How long from `now` until a run is due (0: it is due); nothing when
  // no change waits.
  std::optional<Millis> Wait(Millis now) const;

  // The run to start at `now`, when the pause after the last change is
  // over; it is the run under way from then on.
  std::optional<RunNumber> Start(Millis now);

  // Whether what run `run` reports is to be shown: only the latest run's,
  // and only while no change waits to replace it.
  bool Shows(RunNumber run) const;

  // Run `run` has ended (its "end", or its output closed).
  void Ended(RunNumber run);

  // The run under way, 0 for none.
  RunNumber Running() const { return running_; }

 private:
  std::optional<Millis> due_;
  RunNumber last_ = 0;
  RunNumber running_ = 0;
};

}  // namespace vxq::preview
