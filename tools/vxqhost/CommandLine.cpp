#include "CommandLine.h"

#include <string_view>

#include "Utf8.h"

namespace vxqhost {
namespace {

enum Option : unsigned { kPlugins = 1, kLocale = 2, kAt = 4 };

struct CommandRule {
  std::u16string_view name;
  unsigned options;  // the Option bits it accepts
  std::size_t minOperands, maxOperands;
};

// check-probe is the checker's own: `check` runs each rule as
// "check-probe RULE PLUGIN" in a child process.
constexpr CommandRule kCommands[] = {
    {u"expand", kPlugins | kLocale | kAt, 0, 1},
    {u"info", kLocale, 1, 1},
    {u"menu", kLocale | kAt, 1, 1},
    {u"check", kLocale, 1, 1},
    {u"check-probe", kLocale, 2, 2},
    {u"help", 0, 0, 0},
};

struct OptionRule {
  std::u16string_view name;
  Option bit;
  std::optional<std::u16string> CommandLine::*field;
};

constexpr OptionRule kOptions[] = {
    {u"--plugins", kPlugins, &CommandLine::plugins},
    {u"--locale", kLocale, &CommandLine::locale},
    {u"--at", kAt, &CommandLine::at},
};

}  // namespace

const char kUsage[] =
    "Usage:\n"
    "  vxqhost expand [--plugins DIR] [--locale NAME] [--at \"YYYY-MM-DD HH:MM[:SS]\"] [TEXT | -]\n"
    "      Expands every %extrn(ID, PARAMS) of TEXT (or of standard input, for - or\n"
    "      no TEXT) with the plug-ins (*.vxq) of DIR, by default the folder of\n"
    "      vxqhost.exe, and prints the result as UTF-8.\n"
    "  vxqhost info [--locale NAME] PLUGIN.vxq\n"
    "      The plug-in's texts, its version record and its export table.\n"
    "  vxqhost menu [--locale NAME] [--at MOMENT] PLUGIN.vxq\n"
    "      The plug-in's menu item and what its template expands to.\n"
    "  vxqhost check [--locale NAME] PLUGIN.vxq\n"
    "      Tries the plug-in against the host's rules, one row per rule.\n"
    "Options:\n"
    "  --plugins DIR   where the plug-ins are\n"
    "  --locale NAME   the thread locale the plug-ins load under, e.g. ru-RU, en-US\n"
    "  --at MOMENT     the local time the plug-ins see, e.g. \"2007-08-02 12:00\"\n"
    "Exit status: 0 done; 1 a macro stayed as written, or a rule failed; 2 bad\n"
    "usage, an unreadable template, a plug-in that does not load.\n";

bool ParseCommandLine(const std::vector<std::u16string>& args, CommandLine& line,
                      std::u16string& error) {
  line = CommandLine{};
  if (args.empty()) {
    error = u"no command given";
    return false;
  }
  const CommandRule* command = nullptr;
  for (const CommandRule& rule : kCommands)
    if (args[0] == rule.name) command = &rule;
  if (command == nullptr) {
    error = u"unknown command \"" + args[0] + u"\"";
    return false;
  }
  line.command = args[0];

  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, u"--") != 0) {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find(u'=');
    const std::u16string name = arg.substr(0, equals);
    const OptionRule* option = nullptr;
    for (const OptionRule& rule : kOptions)
      if (name == rule.name) option = &rule;
    if (option == nullptr || (command->options & option->bit) == 0) {
      error =
          (option == nullptr ? u"unknown option " : u"option not used by " + line.command + u": ") +
          name;
      return false;
    }
    std::optional<std::u16string>& field = line.*(option->field);
    if (field.has_value()) {
      error = name + u" given twice";
      return false;
    }
    if (equals != std::u16string::npos) {
      field = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      field = args[++i];
    } else {
      error = name + u" needs a value";
      return false;
    }
  }

  if (line.operands.size() < command->minOperands || line.operands.size() > command->maxOperands) {
    error = line.operands.size() < command->minOperands ? u"too few arguments for "
                                                        : u"too many arguments for ";
    error += line.command;
    return false;
  }
  return true;
}

}  // namespace vxqhost
