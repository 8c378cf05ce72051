// The host's commands, each run from main with its command line read.
#pragma once

#include <string>

#include "CommandLine.h"

namespace vxqhost {

// Exit statuses.
constexpr int kExitDone = 0;   // all done
constexpr int kExitLeft = 1;   // a macro stayed as written; a rule of check failed
constexpr int kExitUsage = 2;  // bad usage, unreadable template, a plug-in that will not load,
                               // crashed, ended the process or did not return in time
constexpr int kExitInterrupted = 130;  // interrupted (Ctrl+C), as shells expect of SIGINT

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

}  // namespace vxqhost
