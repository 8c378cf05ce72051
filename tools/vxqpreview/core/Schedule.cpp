/*
 * At most one of due_ and running_ is set: Changed swaps a run for a deadline, and Start swaps the
 * deadline for a run.
 */
#include "vxqpreview/core/Schedule.h"

namespace vxq::preview {

std::optional<RunNumber> Schedule::Changed(Millis now) {
  due_ = now + kPause;
  if (running_ == 0) return std::nullopt;
  const RunNumber replaced = running_;
  running_ = 0;
  return replaced;
}

std::optional<Millis> Schedule::Wait(Millis now) const {
  if (!due_) return std::nullopt;
  // The times are unsigned, so a deadline already past must give 0 rather than wrap round.
  return *due_ > now ? *due_ - now : 0;
}

std::optional<RunNumber> Schedule::Start(Millis now) {
  if (!due_ || now < *due_) return std::nullopt;
  due_.reset();
  running_ = ++last_;
  return running_;
}

bool Schedule::Shows(RunNumber run) const { return run != 0 && run == running_ && !due_; }

void Schedule::Ended(RunNumber run) {
  if (run == running_) running_ = 0;
}

}  // namespace vxq::preview
