// The command lines of the vxqhost.exe runs the window makes, and the
// quoting of their arguments. Portable: no <windows.h>.
//
// An argument is quoted as the C runtime's reader of a command line reads
// it back (CommandLineToArgvW and the msvcrt startup agree on it): in
// double quotes when it holds a space, a tab or a quote or is empty, a
// quote inside as \", and backslashes doubled only where a quote follows
// them, the closing one included ("C:\dir\" becomes "C:\dir\\").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxq::preview {

// What every run is given, as the user set it in the window.
struct HostSettings {
  std::u16string plugins;  // the folder of the plug-ins
  std::u16string locale;   // --locale; empty: the user's own
  std::u16string moment;   // --at 'YYYY-MM-DD HH:MM'; empty: the clock
  std::u16string timeout;  // --timeout SECONDS; empty: vxqhost's own
};

std::u16string QuoteArgument(std::u16string_view argument);

// "PROGRAM" ARG..., each quoted.
std::u16string CommandLine(std::u16string_view program, const std::vector<std::u16string>& args);

// The arguments of the three runs (without the program):
//   expand --json --plugins DIR [--locale L] [--at M] [--timeout S] -     (the template on stdin)
//   expand --json ... -f FILE                                             (a file as opened)
//   plugins --json --plugins DIR [--locale L] [--timeout S]
//   menu --json [--locale L] [--at M] [--timeout S] PLUGIN
std::vector<std::u16string> ExpandArguments(const HostSettings& settings, std::u16string_view file);
std::vector<std::u16string> PluginsArguments(const HostSettings& settings);
std::vector<std::u16string> MenuArguments(const HostSettings& settings, std::u16string_view plugin);

}  // namespace vxq::preview
