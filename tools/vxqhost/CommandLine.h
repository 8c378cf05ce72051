// The host's command line, read into its parts. Portable: no <windows.h>.
//
//     vxqhost COMMAND [OPTION...] [OPERAND...]
//
// An option is an argument starting with "--", given as "--name VALUE" or
// "--name=VALUE", before or after the operands; "--" ends the options, so
// that a template may itself start with "--". A lone "-" is an operand
// (standard input, for expand). Each command accepts only its own options,
// each at most once, and its own number of operands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vxqhost {

struct CommandLine {
  std::u16string command;                 // expand, info, menu, check, check-probe or help
  std::optional<std::u16string> plugins;  // --plugins DIR
  std::optional<std::u16string> locale;   // --locale NAME
  std::optional<std::u16string> at;       // --at MOMENT
  std::vector<std::u16string> operands;
};

// Reads `args` (without the program's name). On a usage error returns false
// with a one-line `error`, in ASCII but for the user's own words.
bool ParseCommandLine(const std::vector<std::u16string>& args, CommandLine& line,
                      std::u16string& error);

// What `vxqhost help` prints.
extern const char kUsage[];

}  // namespace vxqhost
