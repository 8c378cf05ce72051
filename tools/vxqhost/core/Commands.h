// The host's commands, each run from main with its command line read, and
// the statuses they end with.
#pragma once

#include "vxqhost/core/CommandLine.h"

namespace vxq::host {

// Exit statuses.
constexpr int kExitDone = 0;    // all done
constexpr int kExitFaults = 1;  // a macro stayed as written; a rule of check failed
constexpr int kExitUsage = 2;   // bad usage, unreadable template, a plug-in that will not load,
                                // crashed, ended the process or did not return in time, an
                                // output that could not be written
constexpr int kExitInterrupted = 130;  // Ctrl+C under the Linux wrapper, as shells expect
// Ctrl+C elsewhere: STATUS_CONTROL_C_EXIT, as Windows ends a program for it.
constexpr unsigned kExitInterruptedWindows = 0xC000013A;

int RunExpand(const CommandLine& line);
int RunPlugins(const CommandLine& line);
int RunInfo(const CommandLine& line);
int RunMenu(const CommandLine& line);
int RunCheck(const CommandLine& line);
int RunCheckProbe(const CommandLine& line);

}  // namespace vxq::host
