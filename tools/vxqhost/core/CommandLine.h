// The host's command line, read into its parts. Portable: no <windows.h>.
//
//     vxqhost COMMAND [OPTION...] [OPERAND...]
//     vxqhost --help | -h | --version
//
// A long option is "--name VALUE" or "--name=VALUE", before or after the
// operands; the short "-f FILE" is "--file FILE". "--" ends the options, so
// that a template may itself start with "-". A lone "-" is an operand
// (standard input, for expand). Each command accepts only its own options,
// each at most once and never with an empty value, and its own number of
// operands. "--help" (or "-h") and "--version" go with every command and
// then nothing else is checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::host {

// The subcommands, the first word of a command line. check-probe is the checker's own: `check` runs
// each rule as "check-probe RULE PLUGIN" in a child process.
enum class Subcommand { kNone, kExpand, kPlugins, kInfo, kMenu, kCheck, kCheckProbe, kHelp };

// The limit on one plug-in call without --timeout, and the longest
// --timeout: a day.
inline constexpr unsigned kDefaultTimeoutSeconds = 30;
inline constexpr unsigned kMaxTimeoutSeconds = 86400;

struct CommandLine {
  // expand, plugins, info, menu, check, check-probe or help; empty (and
  // kNone) with --help or --version alone.
  std::u16string command;
  Subcommand which = Subcommand::kNone;
  // The command loads plug-ins, which run in a worker process of their own.
  bool loadsPlugins = false;
  bool help = false;                                 // --help, -h: the usage, nothing done
  bool version = false;                              // --version: the version, nothing done
  std::optional<std::u16string> plugins;             // --plugins DIR
  std::optional<std::u16string> locale;              // --locale NAME
  std::optional<std::u16string> at;                  // --at MOMENT
  std::optional<std::u16string> file;                // --file FILE, -f FILE
  std::optional<std::u16string> timeout;             // --timeout SECONDS, as written
  std::optional<std::u16string> encoding;            // --encoding NAME
  bool json = false;  // --json: the findings as JSON objects on standard output, for programs
  unsigned timeoutSeconds = kDefaultTimeoutSeconds;  // its value: the limit on one plug-in call
  std::vector<std::u16string> operands;
};

// Reads `args` (without the program's name). On a usage error returns
// nothing with a one-line `error`, in ASCII but for the user's own words.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::u16string>& args,
                                            std::u16string& error);

// A command's synopsis as the usage gives it, on one line: "PROGRAM
// COMMAND", each option it accepts with its value and its operands, all
// from the table the command line is read by ("vxqhost info [--locale
// NAME] [--timeout SECONDS] PLUGIN.vxq"). Empty for a command the usage
// does not show (check-probe, help) or none.
std::u16string Synopsis(std::u16string_view program, std::u16string_view command);

// What `PROGRAM help` prints; `program` is how the user calls the host
// ("vxqhost", or "./vxq" under the Linux wrapper), `endOfInput` how typed
// input ends ("Ctrl+D" under the Linux wrapper, "Ctrl+Z and Enter" on
// Windows) and `interruptedStatus` the status of a run Ctrl+C ends there.
std::u16string Usage(std::u16string_view program, std::u16string_view endOfInput,
                     unsigned interruptedStatus);

}  // namespace vxq::host
