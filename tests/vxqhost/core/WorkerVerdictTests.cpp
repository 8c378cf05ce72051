// The verdict on a worker's run: which witness wins when several speak
// (a failed write over a worker that finished, a crash over the status the
// worker said, the supervisor's word on Ctrl+C over the worker's status),
// and the status and message of each outcome.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/core/Utf8.h"
#include "vxqhost/core/WorkerVerdict.h"

namespace vxq::host {
namespace {

using Kind = WorkerVerdict::Kind;

constexpr int kInterruptedStatus = 130;

// A worker that finished its command with status 1 and ended with it.
WorkerEvidence Finished() {
  WorkerEvidence evidence;
  evidence.finished = true;
  evidence.status = 1;
  evidence.exitCode = 1;
  evidence.call = {u"faulty.vxq", u"in VXQ_Process", u"<stdin>:2:5"};
  evidence.lastCall = {u"hostile.vxq", u"while loading", u""};
  return evidence;
}

TEST(WorkerVerdict, TheFirstWitnessThatHoldsDecides) {
  struct Case {
    const char* what;
    std::function<void(WorkerEvidence&)> change;
    Kind kind;
    int status;
    const char* message;  // with kStopped
  };
  const Case cases[] = {
      {"finished", [](WorkerEvidence&) {}, Kind::kWorkerStatus, 1, ""},
      {"finished with 0", [](WorkerEvidence& e) { e.status = 0, e.exitCode = 0; },
       Kind::kWorkerStatus, 0, ""},
      // A worker that said it was interrupted (and said where) gives its status.
      {"the worker says interrupted",
       [](WorkerEvidence& e) { e.interrupted = true, e.status = 130, e.exitCode = 130; },
       Kind::kWorkerStatus, 130, ""},
      {"no start", [](WorkerEvidence& e) { e.startFailed = true, e.writeFailed = true; },
       Kind::kStartFailed, 2, ""},
      {"a write failed after the work was done",
       [](WorkerEvidence& e) { e.writeFailed = true; }, Kind::kWriteFailed, 2, ""},
      {"stopped for a failed write", [](WorkerEvidence& e) { e.stop = WorkerStop::kWriteFailed; },
       Kind::kWriteFailed, 2, ""},
      {"a crash in a call",
       [](WorkerEvidence& e) { e.stop = WorkerStop::kCrashed, e.exception = 0xC0000005; },
       Kind::kStopped, 2,
       "faulty.vxq crashed in VXQ_Process for the macro at <stdin>:2:5 (exception 0xC0000005)"},
      {"a crash in a plug-in's thread",
       [](WorkerEvidence& e) {
         e.stop = WorkerStop::kThreadCrashed, e.exception = 0xC0000094, e.module = u"spawn.vxq";
       },
       Kind::kStopped, 2, "spawn.vxq crashed in a thread of its own (exception 0xC0000094)"},
      {"a crash in a thread of no known module",
       [](WorkerEvidence& e) { e.stop = WorkerStop::kThreadCrashed, e.exception = 0x80000003; },
       Kind::kStopped, 2, "a thread started by a plug-in crashed (exception 0x80000003)"},
      {"a crash of the host",
       [](WorkerEvidence& e) { e.stop = WorkerStop::kHostCrashed, e.exception = 0xC0000005; },
       Kind::kStopped, 2, "the host crashed (exception 0xC0000005)"},
      {"a call past the limit", [](WorkerEvidence& e) { e.stop = WorkerStop::kHung; },
       Kind::kStopped, 2,
       "faulty.vxq hung in VXQ_Process for the macro at <stdin>:2:5: it did not return within "
       "7 s (--timeout sets the limit)"},
      // The supervisor says it: it ended the worker, or the worker finished
      // but the supervisor had claimed the saying.
      {"Ctrl+C, the worker ended by the supervisor",
       [](WorkerEvidence& e) {
         e.stop = WorkerStop::kInterrupted, e.interrupted = true, e.finished = false,
         e.exitCode = 130;
       },
       Kind::kStopped, kInterruptedStatus, "interrupted"},
      {"Ctrl+C, the supervisor claimed the saying",
       [](WorkerEvidence& e) { e.interrupted = true, e.supervisorSaysInterrupted = true; },
       Kind::kStopped, kInterruptedStatus, "interrupted"},
      {"ended as Windows ends a program for Ctrl+C",
       [](WorkerEvidence& e) { e.finished = false, e.exitCode = 0xC000013A; }, Kind::kStopped,
       kInterruptedStatus, "interrupted"},
      // A worker whose exit code is not the status it said did not end by
      // its own word.
      {"ended in a call after saying it finished",
       [](WorkerEvidence& e) { e.exitCode = 3, e.inCall = true; }, Kind::kStopped, 2,
       "hostile.vxq ended the process while loading (exit status 3)"},
      {"ended outside calls", [](WorkerEvidence& e) { e.finished = false, e.exitCode = 0; },
       Kind::kStopped, 2,
       "the work stopped: the process ended (exit status 0) while no plug-in call was in "
       "progress; a plug-in's own thread may have ended it"},
      {"ended with an NTSTATUS", [](WorkerEvidence& e) { e.finished = false, e.exitCode = 0xC0000409; },
       Kind::kStopped, 2,
       "the work stopped: the process ended (exit status 0xC0000409) while no plug-in call was "
       "in progress; a plug-in's own thread may have ended it"},
  };
  for (const Case& c : cases) {
    WorkerEvidence evidence = Finished();
    c.change(evidence);
    const WorkerVerdict verdict = JudgeWorker(evidence, 7, kInterruptedStatus);
    EXPECT_EQ(verdict.kind, c.kind) << c.what;
    EXPECT_EQ(verdict.status, c.status) << c.what;
    EXPECT_EQ(EncodeUtf8(verdict.message), c.message) << c.what;
  }
}

}  // namespace
}  // namespace vxq::host
