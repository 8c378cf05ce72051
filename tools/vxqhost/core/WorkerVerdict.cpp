// The verdict on a worker's run; see WorkerVerdict.h.
#include "vxqhost/core/WorkerVerdict.h"

#include "host/core/Messages.h"
#include "vxqhost/core/Commands.h"

namespace vxq::host {

WorkerVerdict JudgeWorker(const WorkerEvidence& evidence, unsigned timeoutSeconds,
                          int interruptedStatus) {
  using Kind = WorkerVerdict::Kind;
  if (evidence.startFailed) return {Kind::kStartFailed, kExitUsage, {}};
  if (evidence.writeFailed || evidence.stop == WorkerStop::kWriteFailed)
    return {Kind::kWriteFailed, kExitUsage, {}};
  auto stopped = [](std::u16string message, int status = kExitUsage) {
    return WorkerVerdict{Kind::kStopped, status, std::move(message)};
  };
  switch (evidence.stop) {
    case WorkerStop::kCrashed: return stopped(CrashedMessage(evidence.call, evidence.exception));
    case WorkerStop::kThreadCrashed:
      return stopped(ThreadCrashedMessage(evidence.module, evidence.exception));
    case WorkerStop::kHostCrashed: return stopped(HostCrashedMessage(evidence.exception));
    case WorkerStop::kHung: return stopped(HungMessage(evidence.call, timeoutSeconds));
    case WorkerStop::kWriteFailed:
    case WorkerStop::kInterrupted:
    case WorkerStop::kNone: break;
  }
  // The worker's word counts only when its exit code is the status it
  // said; a worker that said it was interrupted gives the status it said.
  const bool finished =
      evidence.finished && evidence.exitCode == static_cast<std::uint32_t>(evidence.status);
  if (finished && !evidence.supervisorSaysInterrupted)
    return {Kind::kWorkerStatus, static_cast<int>(evidence.exitCode), {}};
  if (evidence.interrupted || evidence.exitCode == kExitInterruptedWindows)
    return stopped(Say(Msg::kInterrupted), interruptedStatus);
  if (evidence.inCall) return stopped(EndedMessage(evidence.lastCall, evidence.exitCode));
  return stopped(EndedOutsideCallsMessage(evidence.exitCode));
}

}  // namespace vxq::host
