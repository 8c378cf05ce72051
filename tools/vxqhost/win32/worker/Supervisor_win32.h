// The process that owns standard output. For expand, plugins, info and
// menu, vxqhost loads no plug-in itself: it starts itself again as a
// worker (see WorkerLink_win32.h) that does the command's work, and
// supervises it as its debugger:
// - what the worker sends as output goes to standard output, as it comes;
//   the worker's standard output is this process's standard error, so
//   text a plug-in writes never mixes with the expansion;
// - the worker inherits no handle to this process's standard output, nor
//   to its standard error unless that is a console (its standard streams
//   are a pipe this process copies to standard error), so neither a
//   plug-in nor a process it starts can write there, and the run ends
//   when the worker does, whatever processes a plug-in left behind;
// - every exception nobody in the worker handled reaches the supervisor,
//   whatever the plug-ins did to the worker's own handlers, and no crash
//   dump is made: a crash in a plug-in call names the plug-in, the call
//   and the macro; one in a thread of a plug-in names the module it lies
//   in (or the one the thread started in);
// - a plug-in call that takes longer than the limit (--timeout) ends the
//   worker, and the message names it;
// - a worker that ends while a call is in progress, or before it said it
//   was done, was ended by a plug-in (ExitProcess, exit, abort, _exit,
//   TerminateProcess): reported like a crash.
// Each of these ends with status 2 and its message on standard error; when
// part of the output had gone out, the last message says where it stops.
// A worker that finished gives its own status.
//
// Ctrl+C ends the run as interrupted, in a second at most, however it was
// sent. From a terminal it reaches the worker too, which ends by itself
// and says where the output ends by the template's lines; when it does not
// (the signal was sent to this process alone, or a plug-in's own control
// handler took it), the supervisor ends the worker and says it.
#pragma once

#include <string>
#include <vector>

namespace vxq::host {

// Runs the command of `args` (the command line without the program's name)
// in a worker, with `timeoutSeconds` as the limit on each plug-in call,
// and gives the exit status.
int Supervise(const std::vector<std::u16string>& args, unsigned timeoutSeconds);

}  // namespace vxq::host
