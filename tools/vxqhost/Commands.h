// The host's commands, each run from main with its command line read.
#pragma once

#include <string>

#include "CommandLine.h"

namespace vxqhost {

// Exit statuses.
constexpr int kExitDone = 0;   // all done
constexpr int kExitLeft = 1;   // a macro stayed as written; a rule of check failed
constexpr int kExitUsage = 2;  // bad usage, unreadable template, a plug-in that will not load,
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

// Prints "vxqhost: MESSAGE" on standard error and gives kExitUsage.
int Refuse(const std::u16string& message);

// Prints "vxqhost: MESSAGE" on standard error and goes on.
void Warn(const std::u16string& message);

// How the user calls the host, for hints: "vxqhost", or what the
// environment variable VXQ_HOST_NAME says (the Linux wrapper sets how it
// was called itself: "./vxq", "~/x/vxq" ...).
std::u16string ProgramName();

// The default plug-in folder (the host's own) and how messages show it:
// as the environment variable VXQ_HOST_FOLDER says when it is set (the
// Linux wrapper gives the folder's Linux path), else as the system does.
std::u16string DefaultPluginFolder();
std::u16string ShownDefaultPluginFolder();

// The separator messages put between a folder the user named without one
// and a file in it: "/" under the Linux wrapper, else "\".
char16_t ShownSeparator();

// True under the Linux wrapper (which sets VXQ_HOST_FOLDER).
bool UnderLinuxWrapper();

// "cannot write the output (WHY)", WHY from the last error; and that
// message said on standard error with kExitUsage.
std::u16string OutputFailure();
int OutputFailed();

// Standard input is the Linux wrapper's terminal, handed on through a pipe
// (the wrapper sets VXQ_HOST_INPUT=terminal), so typed input ends the Unix
// way.
bool TypedOnLinuxTerminal();
// The keys that end typed input: "Ctrl+Z and Enter" on a console, else
// "Ctrl+D".
std::u16string EndOfTypedInput(bool console);

}  // namespace vxqhost
