// Child processes that report on a channel of their own. `vxqhost check`
// starts one probe per rule, all at once. A probe's standard output and
// standard error belong to the plug-in it loads, so nothing the probe has
// to say goes there: each child gets a pipe of its own, inherited under a
// handle value that only the child's environment names, together with a
// random key that starts every record the child writes. The child reads
// both and removes them from its environment before it loads anything;
// what a plug-in prints, on any handle, is no record, since it lacks the
// key. The children's standard output and standard error go to the NUL
// device: a plug-in may write as much as it likes and never waits; and a
// child inherits its pipe and the NUL device, no other handle (not this
// process's standard output, which a process a plug-in left behind would
// otherwise keep open). Each
// child runs under this process as its debugger, so that an exception
// nobody handled is seen here, whatever the plug-in did to the child's
// exception filter.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "vxqhost/core/ProbeRecords.h"
#include "vxqhost/core/ReportChannel.h"

namespace vxq::host {

// Runs `program` once for each command-line tail in `arguments`, all at
// once, standard input closed. Each child's records are the lines it
// writes on its report pipe that begin with its key (a last line without
// its line end counts too). A child that reports nothing for `quietMs`
// since it started or since its last record is ended, and so is one with
// an exception nobody handled. Gives one run per tail, in their order.
std::vector<ChildRun> RunReportingChildren(const std::u16string& program,
                                           const std::vector<std::u16string>& arguments,
                                           DWORD quietMs);

// The child's side: the report pipe and the key, read from the environment
// variable, which is then removed; the handle is made non-inheritable.
// False when the variable is missing or malformed.
bool TakeReportChannel(HANDLE& pipe, std::string& key);

}  // namespace vxq::host
