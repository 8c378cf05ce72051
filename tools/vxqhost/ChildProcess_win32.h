// Child processes whose output is read while they run. `vxqhost check`
// starts one probe per rule, all at once, and collects what each writes:
// every pipe is read as its data arrives, so a child that writes more than
// a pipe holds (a plug-in that talks while it loads) never waits on its
// parent, and the parent never waits on a child's output to learn that it
// has ended.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace vxqhost {

// One argument quoted so that the C run-time's parser (and
// CommandLineToArgvW) give it back unchanged.
std::u16string QuoteArgument(const std::u16string& arg);

struct ChildRun {
  std::string kept;           // the lines of its output that begin with the kept mark
  DWORD exitCode = 0;         // valid when it started and did not time out
  bool timedOut = false;      // still running at the deadline, and ended then
  std::u16string startError;  // why it did not start; empty when it did
};

// Runs `program` once for each command-line tail in `arguments`, all at
// once, standard output and standard error of each on one pipe, standard
// input closed. Of each child's output only the lines that begin with
// `mark` are kept (a line without its line end too, when it is the last);
// the rest is read and dropped as it comes, so that a child cannot fill the
// parent's memory with chatter. Children still running after `timeoutMs`
// are ended. Gives one run per tail, in their order.
std::vector<ChildRun> RunChildren(const std::u16string& program,
                                  const std::vector<std::u16string>& arguments,
                                  std::string_view mark, DWORD timeoutMs);

}  // namespace vxqhost
