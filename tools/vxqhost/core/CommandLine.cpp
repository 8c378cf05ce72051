/*
 * Checks the arguments against two constant tables, one of commands and one of options, and fills
 * a CommandLine or stops at the first error with one message. ParseCommandLine looks for help and
 * version requests, takes the command from the first argument, then sorts the rest into options
 * and operands. Rules that need the whole line, such as the operand count and a template given
 * twice, are checked after that loop. Option values are kept as text; apart from the timeout, they
 * are checked here only for being empty.
 */
#include "CommandLine.h"

#include "Messages.h"
#include "Moment.h"
#include "Utf8.h"

namespace vxqhost {
namespace {

using vxq::host::Ascii;
using vxq::host::Msg;
using vxq::host::Say;

enum Option : unsigned {
  kPlugins = 1,
  kLocale = 2,
  kAt = 4,
  kFile = 8,
  kTimeout = 16,
  kEncoding = 32
};

struct CommandRule {
  std::u16string_view name;
  Command which;
  unsigned options;  // the Option bits it accepts
  std::size_t minOperands, maxOperands;
  bool loadsPlugins;
};

constexpr CommandRule kCommands[] = {
    {u"expand", Command::kExpand, kPlugins | kLocale | kAt | kFile | kTimeout | kEncoding, 0, 1,
     true},
    {u"plugins", Command::kPlugins, kPlugins | kLocale | kTimeout, 0, 0, true},
    {u"info", Command::kInfo, kLocale | kTimeout, 1, 1, true},
    {u"menu", Command::kMenu, kLocale | kAt | kTimeout, 1, 1, true},
    {u"check", Command::kCheck, kLocale | kTimeout, 1, 1, false},
    {u"check-probe", Command::kCheckProbe, kLocale, 2, 2, false},
    {u"help", Command::kHelp, 0, 0, 0, false},
};

struct OptionRule {
  std::u16string_view name;
  std::u16string_view shortName;  // empty when it has none
  Option bit;
  // Points to the member that receives the value, so that one loop can store every option.
  std::optional<std::u16string> CommandLine::*field;
  Msg value;  // what the value is, for "--name needs ..."
};

constexpr OptionRule kOptions[] = {
    {u"--plugins", u"", kPlugins, &CommandLine::plugins, Msg::kValueFolder},
    {u"--locale", u"", kLocale, &CommandLine::locale, Msg::kValueLocale},
    {u"--at", u"", kAt, &CommandLine::at, Msg::kValueMoment},
    {u"--file", u"-f", kFile, &CommandLine::file, Msg::kValueFile},
    {u"--timeout", u"", kTimeout, &CommandLine::timeout, Msg::kValueTimeout},
    {u"--encoding", u"", kEncoding, &CommandLine::encoding, Msg::kValueEncoding},
};

bool IsHelp(std::u16string_view arg) { return arg == u"--help" || arg == u"-h"; }

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::u16string>& args,
                                            std::u16string& error) {
  CommandLine line;
  // --help and --version anywhere before "--" answer by themselves.
  for (const std::u16string& arg : args) {
    if (arg == u"--") break;
    // The scan knows nothing of option values, so "expand --file --help" asks for help too.
    line.help = line.help || IsHelp(arg);
    line.version = line.version || arg == u"--version";
  }
  if (args.empty()) {
    error = Say(Msg::kNoCommandGiven);
    return std::nullopt;
  }
  const CommandRule* command = nullptr;
  for (const CommandRule& rule : kCommands)
    if (args[0] == rule.name) command = &rule;
  // The command must come first: "--version expand" is answered here, with `which` left at kNone.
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
    // A lone "-" and an empty argument are both operands, being shorter than two units.
    if (optionsEnded || arg.size() < 2 || arg[0] != u'-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }
    const bool isLong = arg[1] == u'-';
    // Only long options split at "=": "-f=x" stays whole and fails as an unknown short option.
    const std::size_t equals = isLong ? arg.find(u'=') : std::u16string::npos;
    const std::u16string name = arg.substr(0, equals);
    const OptionRule* option = nullptr;
    for (const OptionRule& rule : kOptions)
      if (name == rule.name || (!rule.shortName.empty() && name == rule.shortName)) option = &rule;
    if (option == nullptr) {
      error = Say(isLong ? Msg::kUnknownOption : Msg::kUnknownShortOption, {name});
      return std::nullopt;
    }
    if ((command->options & option->bit) == 0) {
      error = Say(Msg::kOptionNotUsed, {line.command, name});
      return std::nullopt;
    }
    std::optional<std::u16string>& field = line.*(option->field);
    // Both spellings of an option share one field, so "-f a --file b" is caught here.
    if (field.has_value()) {
      error = Say(Msg::kOptionTwice, {option->name});
      return std::nullopt;
    }
    if (equals != std::u16string::npos) {
      field = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as it stands, even if it starts with "-", and ++i keeps the
      // loop from reading it again. When there is none, the field stays unset for the check below.
      field = args[++i];
    }
    if (!field || field->empty()) {
      // (Only the value of --timeout has a place to fill: its longest.)
      error = Say(Msg::kOptionNeeds,
                  {name, Say(option->value, {Ascii(std::to_string(kMaxTimeoutSeconds))})});
      return std::nullopt;
    }
  }

  if (line.operands.size() < command->minOperands || line.operands.size() > command->maxOperands) {
    error = Say(line.operands.size() < command->minOperands ? Msg::kTooFewArguments
                                                            : Msg::kTooManyArguments,
                {line.command});
    return std::nullopt;
  }
  if (line.timeout) {
    unsigned long long seconds = 0;
    for (const char16_t c : *line.timeout) {
      // A character that is no digit puts the value just past the limit, so "12x" goes 1, 12,
      // 86401 and is refused. Leaving the loop there also keeps a long row of digits from
      // overflowing. Zero is refused below, while "007" gives 7.
      seconds = c >= u'0' && c <= u'9' ? seconds * 10 + (c - u'0') : kMaxTimeoutSeconds + 1;
      if (seconds > kMaxTimeoutSeconds) break;
    }
    if (seconds == 0 || seconds > kMaxTimeoutSeconds) {
      error =
          Say(Msg::kOptionNeeds,
              {u"--timeout", Say(Msg::kValueTimeout, {Ascii(std::to_string(kMaxTimeoutSeconds))})});
      return std::nullopt;
    }
    line.timeoutSeconds = static_cast<unsigned>(seconds);
  }
  // Only expand accepts --file, and its one operand is the template itself.
  if (line.file && !line.operands.empty()) {
    error = Say(Msg::kTemplateTwice, {line.operands[0]});
    return std::nullopt;
  }
  return line;
}

std::u16string Usage(std::u16string_view program, std::u16string_view endOfInput) {
  // The default and longest timeouts come from the constants the parser uses, so the printed
  // limits follow a change to them.
  return Say(Msg::kUsage, {program, Ascii(vxq::host::kMomentForms), endOfInput,
                           Ascii(std::to_string(vxq::host::kFirstMomentYear)),
                           Ascii(std::to_string(vxq::host::kLastMomentYear)),
                           Ascii(std::to_string(kDefaultTimeoutSeconds)),
                           Ascii(std::to_string(kMaxTimeoutSeconds))});
}

}  // namespace vxqhost
