// How the host was started: the name the user called it by, its own
// folder, and what the Linux wrapper (./vxq) tells it in the environment.
#pragma once

#include <optional>
#include <string>

namespace vxq::host {

// The environment variable `name`, or nothing when it is not set (or
// longer than 1023 units).
std::optional<std::u16string> Environment(const wchar_t* name);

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

// True under the Linux wrapper: VXQ_HOST_FOLDER is set to the Linux path
// of the host's own folder, which only the wrapper gives it. The wrapper's
// other variables (VXQ_HOST_NAME, VXQ_HOST_INPUT) count only then, so that
// none of them, set in a user's own environment, changes what the host
// does.
bool UnderLinuxWrapper();

// Standard input is the Linux wrapper's terminal, handed on through a pipe
// (the wrapper sets VXQ_HOST_INPUT=terminal), so typed input ends the Unix
// way.
bool TypedOnLinuxTerminal();
// The keys that end typed input: "Ctrl+Z and Enter" on a console, else
// "Ctrl+D".
std::u16string EndOfTypedInput(bool console);

}  // namespace vxq::host
