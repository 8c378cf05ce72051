#include "vxqhost/core/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/Moment.h"

namespace vxq::host {
namespace {

enum Option : unsigned {
  kPlugins = 1,
  kLocale = 2,
  kAt = 4,
  kFile = 8,
  kTimeout = 16,
  kEncoding = 32,
  kJson = 64
};

struct CommandRule {
  std::u16string_view name;
  Subcommand which;
  unsigned options;  // the Option bits it accepts
  std::size_t minOperands, maxOperands;
  bool loadsPlugins;
  // What the usage calls its operand (nothing for none), and what it says
  // the command does; the host's own commands have no meaning and are not
  // shown.
  std::optional<Msg> operand;
  std::optional<Msg> meaning;
};

constexpr CommandRule kCommands[] = {
    {u"expand", Subcommand::kExpand,
     kPlugins | kLocale | kAt | kFile | kTimeout | kEncoding | kJson, 0, 1, true, Msg::kOperandText, Msg::kUsageExpand},
    {u"plugins", Subcommand::kPlugins, kPlugins | kLocale | kTimeout | kJson, 0, 0, true, std::nullopt,
     Msg::kUsagePlugins},
    {u"info", Subcommand::kInfo, kLocale | kTimeout, 1, 1, true, Msg::kOperandPlugin,
     Msg::kUsageInfo},
    {u"menu", Subcommand::kMenu, kLocale | kAt | kTimeout | kJson, 1, 1, true, Msg::kOperandPlugin,
     Msg::kUsageMenu},
    {u"check", Subcommand::kCheck, kLocale | kTimeout, 1, 1, false, Msg::kOperandPlugin,
     Msg::kUsageCheck},
    {u"check-probe", Subcommand::kCheckProbe, kLocale, 2, 2, false, std::nullopt, std::nullopt},
    {u"help", Subcommand::kHelp, 0, 0, 0, false, std::nullopt, std::nullopt},
};

struct OptionRule {
  std::u16string_view name;
  std::u16string_view shortName;  // empty when it has none
  Option bit;
  std::optional<std::u16string> CommandLine::*field;  // null for an option without a value
  Msg value;      // what the value is, for "--name needs ..."
  Msg valueName;  // the value's name in the usage: DIR, NAME ...
  Msg meaning;    // what the option does, for the usage
  bool CommandLine::*flag = nullptr;  // an option without a value: what it sets
};

constexpr OptionRule kOptions[] = {
    {u"--plugins", u"", kPlugins, &CommandLine::plugins, Msg::kValueFolder, Msg::kValueNameDir,
     Msg::kUsagePluginsOption},
    {u"--locale", u"", kLocale, &CommandLine::locale, Msg::kValueLocale, Msg::kValueNameName,
     Msg::kUsageLocaleOption},
    {u"--at", u"", kAt, &CommandLine::at, Msg::kValueMoment, Msg::kValueNameMoment,
     Msg::kUsageAtOption},
    {u"--file", u"-f", kFile, &CommandLine::file, Msg::kValueFile, Msg::kValueNameFile,
     Msg::kUsageFileOption},
    {u"--timeout", u"", kTimeout, &CommandLine::timeout, Msg::kValueTimeout, Msg::kValueNameSeconds,
     Msg::kUsageTimeoutOption},
    {u"--encoding", u"", kEncoding, &CommandLine::encoding, Msg::kValueEncoding,
     Msg::kValueNameName, Msg::kUsageEncodingOption},
    // (A flag has no value: its value and its value's name are never said.)
    {.name = u"--json",
     .shortName = u"",
     .bit = kJson,
     .field = nullptr,
     .value = Msg::kUsageJsonOption,
     .valueName = Msg::kUsageJsonOption,
     .meaning = Msg::kUsageJsonOption,
     .flag = &CommandLine::json},
};

// "--name VALUE", or "--name" for a flag.
std::u16string OptionForm(const OptionRule& option) {
  if (option.flag != nullptr) return std::u16string(option.name);
  return std::u16string(option.name) + u" " + Say(option.valueName);
}

// The usage's lines are at most this wide, so that a window of 80 columns
// shows each on one line.
constexpr std::size_t kUsageWidth = 79;

// The exit statuses and what each means, in the order the usage lists them.
struct ExitRule {
  int status;
  Msg meaning;
};

constexpr ExitRule kExitStatuses[] = {
    {kExitDone, Msg::kUsageExitDone},
    {kExitFaults, Msg::kUsageExitFaults},
    {kExitUsage, Msg::kUsageExitUsage},
};

// "  PROGRAM COMMAND [OPTION]... OPERANDS", broken at spaces between its
// parts so that no line is wider than kUsageWidth, each further line
// indented under the command's first option.
std::u16string Wrapped(std::u16string_view program, const CommandRule& command,
                       const std::vector<std::u16string>& parts) {
  std::u16string out = u"  " + std::u16string(program) + u" " + std::u16string(command.name);
  const std::size_t indent = out.size() + 1 <= kUsageWidth / 2 ? out.size() + 1 : 6;
  std::size_t lineStart = 0;
  for (const std::u16string& part : parts) {
    if (out.size() - lineStart + 1 + part.size() > kUsageWidth && out.size() - lineStart > indent) {
      out += u"\n";
      lineStart = out.size();
      out += std::u16string(indent - 1, u' ');
    }
    out += u" " + part;
  }
  return out + u"\n";
}

// The parts of a command's synopsis after its name: each option it takes,
// then its operands ("-f FILE" among them, in place of the text).
std::vector<std::u16string> SynopsisParts(const CommandRule& command) {
  std::vector<std::u16string> parts;
  const OptionRule* file = nullptr;
  for (const OptionRule& option : kOptions) {
    if ((command.options & option.bit) == 0) continue;
    if (option.bit == kFile) {
      file = &option;
      continue;
    }
    parts.push_back(u"[" + OptionForm(option) + u"]");
  }
  if (!command.operand) return parts;
  std::u16string operand = Say(*command.operand);
  // A command that takes a template takes it as TEXT, as -f FILE or, for
  // "-" or nothing, from standard input.
  if (file != nullptr)
    operand += u" | " + std::u16string(file->shortName) + u" " + Say(file->valueName) + u" | -";
  for (std::size_t i = 1; i < command.maxOperands; ++i) operand += u" " + Say(*command.operand);
  parts.push_back(command.minOperands == 0 ? u"[" + operand + u"]" : operand);
  return parts;
}

std::u16string StatusShown(unsigned status) {
  if (status < 0x10000) return Ascii(std::to_string(status));
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(status >> shift) & 0xF];
  return Ascii("0x" + hex);
}

bool IsHelp(std::u16string_view arg) { return arg == u"--help" || arg == u"-h"; }

}  // namespace

namespace {

// "--name needs VALUE": what a missing or unusable value of an option says.
// (Only the value of --timeout has a place to fill: its longest.)
std::u16string OptionNeeds(std::u16string_view name, Msg value) {
  return Say(Msg::kOptionNeeds, {name, Say(value, {Ascii(std::to_string(kMaxTimeoutSeconds))})});
}

const CommandRule* FindCommand(std::u16string_view name) {
  for (const CommandRule& rule : kCommands)
    if (name == rule.name) return &rule;
  return nullptr;
}

const OptionRule* FindOption(std::u16string_view name) {
  const OptionRule* found = nullptr;
  for (const OptionRule& rule : kOptions)
    if (name == rule.name || (!rule.shortName.empty() && name == rule.shortName)) found = &rule;
  return found;
}

// Reads the option at args[at] ("--name=VALUE", "--name VALUE", "-f VALUE")
// into `line`, moving `at` past a value given as the next word.
bool ReadOption(const std::vector<std::u16string>& args, std::size_t& at,
                const CommandRule& command, CommandLine& line, std::u16string& error) {
  const std::u16string& arg = args[at];
  const bool isLong = arg[1] == u'-';
  const std::size_t equals = isLong ? arg.find(u'=') : std::u16string::npos;
  const std::u16string name = arg.substr(0, equals);
  const OptionRule* option = FindOption(name);
  if (option == nullptr) {
    error = Say(isLong ? Msg::kUnknownOption : Msg::kUnknownShortOption, {name});
    return false;
  }
  if ((command.options & option->bit) == 0) {
    error = Say(Msg::kOptionNotUsed, {line.command, name});
    return false;
  }
  if (option->flag != nullptr) {
    if (line.*(option->flag)) {
      error = Say(Msg::kOptionTwice, {option->name});
      return false;
    }
    if (equals != std::u16string::npos) {
      error = Say(Msg::kOptionTakesNoValue, {option->name});
      return false;
    }
    line.*(option->flag) = true;
    return true;
  }
  std::optional<std::u16string>& field = line.*(option->field);
  if (field.has_value()) {
    error = Say(Msg::kOptionTwice, {option->name});
    return false;
  }
  if (equals != std::u16string::npos)
    field = arg.substr(equals + 1);
  else if (at + 1 < args.size())
    field = args[++at];
  if (!field || field->empty()) {
    error = OptionNeeds(name, option->value);
    return false;
  }
  return true;
}

// The whole seconds `text` writes in decimal digits, 1 to
// kMaxTimeoutSeconds, or nothing.
std::optional<unsigned> TimeoutSeconds(std::u16string_view text) {
  unsigned long long seconds = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    seconds = seconds * 10 + (c - u'0');
    if (seconds > kMaxTimeoutSeconds) return std::nullopt;
  }
  if (seconds == 0) return std::nullopt;
  return static_cast<unsigned>(seconds);
}

// The checks once every word is read: the number of operands, the value
// of --timeout, and a template given both ways.
bool CheckWhole(const CommandRule& command, CommandLine& line, std::u16string& error) {
  const std::size_t operands = line.operands.size();
  if (operands < command.minOperands || operands > command.maxOperands) {
    error = Say(operands < command.minOperands ? Msg::kTooFewArguments : Msg::kTooManyArguments,
                {line.command});
    return false;
  }
  if (line.timeout) {
    const std::optional<unsigned> seconds = TimeoutSeconds(*line.timeout);
    if (!seconds) {
      error = OptionNeeds(u"--timeout", Msg::kValueTimeout);
      return false;
    }
    line.timeoutSeconds = *seconds;
  }
  if (line.file && !line.operands.empty()) {
    error = Say(Msg::kTemplateTwice, {line.operands[0]});
    return false;
  }
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::u16string>& args,
                                            std::u16string& error) {
  CommandLine line;
  // --help and --version anywhere before "--" answer by themselves.
  for (const std::u16string& arg : args) {
    if (arg == u"--") break;
    line.help = line.help || IsHelp(arg);
    line.version = line.version || arg == u"--version";
  }
  if (args.empty()) {
    error = Say(Msg::kNoCommandGiven);
    return std::nullopt;
  }
  const CommandRule* command = FindCommand(args[0]);
  if (command == nullptr && (line.help || line.version)) return line;
  if (command == nullptr) {
    error = Say(Msg::kUnknownCommand, {args[0]});
    return std::nullopt;
  }
  line.command = args[0];
  line.which = command->which;
  line.loadsPlugins = command->loadsPlugins;
  if (line.help || line.version) return line;

  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != u'-')
      line.operands.push_back(arg);
    else if (arg == u"--")
      optionsEnded = true;
    else if (!ReadOption(args, i, *command, line, error))
      return std::nullopt;
  }
  if (!CheckWhole(*command, line, error)) return std::nullopt;
  return line;
}

std::u16string Synopsis(std::u16string_view program, std::u16string_view command) {
  for (const CommandRule& rule : kCommands) {
    if (rule.name != command || !rule.meaning) continue;
    std::u16string line = std::u16string(program) + u" " + std::u16string(rule.name);
    for (const std::u16string& part : SynopsisParts(rule)) line += u" " + part;
    return line;
  }
  return {};
}

std::u16string Usage(std::u16string_view program, std::u16string_view endOfInput,
                     unsigned interruptedStatus) {
  std::u16string commands;
  for (const CommandRule& rule : kCommands) {
    if (!rule.meaning) continue;
    commands += Wrapped(program, rule, SynopsisParts(rule)) + Say(*rule.meaning, {endOfInput});
  }
  commands += Say(Msg::kUsageHelpAndVersion, {program});

  // Each option's forms in a column as wide as the widest, and its meaning.
  const std::u16string moment[] = {Ascii(kMomentForms), Ascii(std::to_string(kFirstMomentYear)),
                                   Ascii(std::to_string(kLastMomentYear)),
                                   Ascii(std::to_string(kDefaultTimeoutSeconds)),
                                   Ascii(std::to_string(kMaxTimeoutSeconds))};
  std::vector<std::u16string> forms;
  std::size_t widest = 0;
  for (const OptionRule& option : kOptions) {
    std::u16string form = option.shortName.empty() ? u"" : std::u16string(option.shortName) + u", ";
    form += OptionForm(option);
    widest = std::max(widest, form.size());
    forms.push_back(std::move(form));
  }
  std::u16string options;
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    std::u16string meaning =
        Say(kOptions[i].meaning, {moment[0], moment[1], moment[2], moment[3], moment[4]});
    // Its further lines start under its first.
    for (std::size_t end = meaning.find(u'\n');
         end != std::u16string::npos && end + 1 < meaning.size();
         end = meaning.find(u'\n', end + 1))
      meaning.insert(end + 1, std::u16string(widest + 4, u' '));
    options += u"  " + forms[i] + std::u16string(widest + 2 - forms[i].size(), u' ') + meaning;
  }

  // Each status in a column as wide as the widest, and its meaning.
  std::vector<std::pair<std::u16string, Msg>> rows;
  for (const ExitRule& rule : kExitStatuses)
    rows.emplace_back(StatusShown(static_cast<unsigned>(rule.status)), rule.meaning);
  rows.emplace_back(StatusShown(interruptedStatus), Msg::kUsageExitInterrupted);
  std::size_t statusWidth = 0;
  for (const auto& row : rows) statusWidth = std::max(statusWidth, row.first.size());
  std::u16string statuses;
  for (const auto& [status, meaning] : rows) {
    std::u16string text = Say(meaning);
    for (std::size_t end = text.find(u'\n'); end != std::u16string::npos && end + 1 < text.size();
         end = text.find(u'\n', end + 1))
      text.insert(end + 1, std::u16string(statusWidth + 4, u' '));
    statuses += u"  " + status + std::u16string(statusWidth + 2 - status.size(), u' ') + text;
  }
  return Say(Msg::kUsage, {commands, options, statuses});
}

}  // namespace vxq::host
