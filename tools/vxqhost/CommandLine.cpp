/*
 * Turns the argument list into a CommandLine by looking words up in two constexpr tables, one of
 * commands and one of options. ParseCommandLine first notes requests for help or the version, then
 * picks the command, sorts the other arguments into options and operands, and last tests the
 * operand count and the values themselves. The first error found ends the parse with a message and
 * no result. Usage holds the help text apart from the tables, so a change to a table has to be
 * repeated there.
 */
#include "CommandLine.h"

#include "Moment.h"
#include "Utf8.h"

namespace vxqhost {
namespace {

using vxq::host::Ascii;

// One bit per option, so that the set a command accepts is a single mask: kLocale | kTimeout is 2
// + 16 = 18. A new option takes the next power of two.
enum Option : unsigned {
  kPlugins = 1,
  kLocale = 2,
  kAt = 4,
  kFile = 8,
  kTimeout = 16,
  kEncoding = 32
};

// The longest --timeout: a day.
constexpr unsigned kMaxTimeoutSeconds = 86400;

struct CommandRule {
  std::u16string_view name;
  Command which;
  unsigned options;  // the Option bits it accepts
  // Both bounds are inclusive and count what is left once options and their values are taken out;
  // 1, 1 means exactly one.
  std::size_t minOperands, maxOperands;
  bool loadsPlugins;
};

// The order of the rows does not matter, as names are compared whole. The parser only copies
// loadsPlugins to its result and does not act on it.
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
  // The member that receives the value, which lets one loop store every option. A member already
  // set is also how a repeated option is noticed.
  std::optional<std::u16string> CommandLine::*field;
  std::u16string_view value;  // what the value is, for "--name needs ..."
};

// The limit in the --timeout text is written out by hand and has to change together with
// kMaxTimeoutSeconds.
constexpr OptionRule kOptions[] = {
    {u"--plugins", u"", kPlugins, &CommandLine::plugins, u"a folder"},
    {u"--locale", u"", kLocale, &CommandLine::locale, u"a locale name such as ru-RU or en-US"},
    {u"--at", u"", kAt, &CommandLine::at, u"a moment"},
    {u"--file", u"-f", kFile, &CommandLine::file, u"a file"},
    {u"--timeout", u"", kTimeout, &CommandLine::timeout,
     u"a whole number of seconds from 1 to 86400"},
    {u"--encoding", u"", kEncoding, &CommandLine::encoding,
     u"an encoding: utf-8, utf-16le, utf-16be, ansi or a code page such as cp1251"},
};

// The plain word "help" is a command with its own row in kCommands, so it is not matched here.
bool IsHelp(std::u16string_view arg) { return arg == u"--help" || arg == u"-h"; }

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::u16string>& args,
                                            std::u16string& error) {
  CommandLine line;
  // --help and --version anywhere before "--" answer by themselves.
  for (const std::u16string& arg : args) {
    // Past this point the same words are operands: "expand -- --help" expands the text "--help".
    if (arg == u"--") break;
    // Option values are not told apart in this pass, so "expand --file --help" asks for help too.
    line.help = line.help || IsHelp(arg);
    line.version = line.version || arg == u"--version";
  }
  if (args.empty()) {
    error = u"no command given";
    return std::nullopt;
  }
  const CommandRule* command = nullptr;
  // Only the first argument can be the command, matched exactly and with its case. "--locale ru-RU
  // expand" therefore ends as unknown command "--locale".
  for (const CommandRule& rule : kCommands)
    if (args[0] == rule.name) command = &rule;
  // A bare "--version" has no command. The result then carries only the two flags, so a caller has
  // to look at those before it uses `which`.
  if (command == nullptr && (line.help || line.version)) return line;
  if (command == nullptr) {
    error = u"unknown command \"" + args[0] + u"\"";
    return std::nullopt;
  }
  line.command = args[0];
  line.which = command->which;
  line.loadsPlugins = command->loadsPlugins;
  // Returns before options and operands are looked at, so "menu --help" answers although menu
  // needs an operand.
  if (line.help || line.version) return line;

  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    // An empty argument and a lone "-" are shorter than two characters and become operands. The
    // size test also guarantees that arg[1] exists below.
    if (optionsEnded || arg.size() < 2 || arg[0] != u'-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }
    const bool isLong = arg[1] == u'-';
    // Only long options are split at "=": "--at=2007-08-02" has the name "--at", while "-f=x"
    // stays whole and is unknown. Without "=" the position is npos, and substr takes the whole
    // argument.
    const std::size_t equals = isLong ? arg.find(u'=') : std::u16string::npos;
    const std::u16string name = arg.substr(0, equals);
    const OptionRule* option = nullptr;
    for (const OptionRule& rule : kOptions)
      if (name == rule.name || (!rule.shortName.empty() && name == rule.shortName)) option = &rule;
    if (option == nullptr) {
      error = u"unknown option " + name;
      // A template such as "-5" is read as a short option and ends here, hence the hint.
      if (!isLong) error += u" (a template that starts with \"-\" goes after \"--\")";
      return std::nullopt;
    }
    // A known option that this command does not take: --at under check gives 18 & 4 = 0.
    if ((command->options & option->bit) == 0) {
      error = u"option not used by " + line.command + u": " + name;
      return std::nullopt;
    }
    std::optional<std::u16string>& field = line.*(option->field);
    // -f and --file share one member, so giving both is a repeat as well; the message uses the
    // long name for either.
    if (field.has_value()) {
      error = std::u16string(option->name) + u" given twice";
      return std::nullopt;
    }
    // The split was at the first "=", so the value may contain more of them.
    if (equals != std::u16string::npos) {
      field = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like, even "--". Advancing i keeps the loop from
      // reading the value again as an operand.
      field = args[++i];
    }
    // Catches both an empty value, as in "--at=", and an option that is the last argument, whose
    // field was never set.
    if (!field || field->empty()) {
      error = name + u" needs " + std::u16string(option->value);
      return std::nullopt;
    }
  }

  if (line.operands.size() < command->minOperands || line.operands.size() > command->maxOperands) {
    error = line.operands.size() < command->minOperands ? u"too few arguments for "
                                                        : u"too many arguments for ";
    error += line.command;
    return std::nullopt;
  }
  if (line.timeout) {
    unsigned long long seconds = 0;
    for (const char16_t c : *line.timeout) {
      // A character that is no digit becomes 86401 and so fails the same range test as a large
      // number: "12s" goes 1, 12, 86401.
      seconds = c >= u'0' && c <= u'9' ? seconds * 10 + (c - u'0') : kMaxTimeoutSeconds + 1;
      // Stopping at the first excess keeps a long row of digits from overflowing; seconds never
      // gets beyond 864009.
      if (seconds > kMaxTimeoutSeconds) break;
    }
    if (seconds == 0 || seconds > kMaxTimeoutSeconds) {
      error = u"--timeout needs a whole number of seconds from 1 to " +
              Ascii(std::to_string(kMaxTimeoutSeconds));
      return std::nullopt;
    }
    line.timeoutSeconds = static_cast<unsigned>(seconds);
  }
  // Only expand accepts --file, and it also allows an operand. "-" counts as one, so "--file a.txt
  // -" is refused too.
  if (line.file && !line.operands.empty()) {
    error = u"a template given twice: --file and " + line.operands[0];
    return std::nullopt;
  }
  return line;
}

// The three placeholder characters cannot appear literally in the text: one added to it would be
// replaced like the others.
std::u16string Usage(std::u16string_view program, std::u16string_view endOfInput) {
  // "@" stands for the program's name, "#" for the forms of a moment, "$"
  // for the keys that end typed input.
  std::u16string usage =
      u"Usage:\n"
      u"  @ expand [--plugins DIR] [--locale NAME] [--at MOMENT] [TEXT | -f FILE | -]\n"
      u"           [--encoding NAME]\n"
      u"      Expands every %extrn(ID, PARAMS) of TEXT, of FILE (--file FILE), or of\n"
      u"      standard input (for - or no TEXT) with the plug-ins (*.vxq) of DIR, by\n"
      u"      default the folder of vxqhost.exe, and prints the result as UTF-8 (on a\n"
      u"      console, as its characters), line by line as the template is read.\n"
      u"      Typed on a terminal, the template ends with $.\n"
      u"  @ plugins [--plugins DIR] [--locale NAME]\n"
      u"      The plug-ins of DIR: file, identifier, name, version, or why one does\n"
      u"      not load.\n"
      u"  @ info [--locale NAME] PLUGIN.vxq\n"
      u"      The plug-in's texts, its version record and its export table.\n"
      u"  @ menu [--locale NAME] [--at MOMENT] PLUGIN.vxq\n"
      u"      The plug-in's menu item and what its template expands to.\n"
      u"  @ check [--locale NAME] [--timeout SECONDS] PLUGIN.vxq\n"
      u"      Tries the plug-in against the host's rules, one row per rule.\n"
      u"  @ help, --help, -h     this text\n"
      u"  @ --version            the host's version\n"
      u"Options:\n"
      u"  --plugins DIR      where the plug-ins are\n"
      u"  --locale NAME      the thread locale the plug-ins load under, e.g. ru-RU,\n"
      u"                     en-US; a name the system cannot set is refused\n"
      u"  --at MOMENT        the local time the plug-ins see: #,\n"
      u"                     e.g. \"2007-08-02 12:00\" (a date alone is 00:00); the\n"
      u"                     moment must exist, in the years 1601 to 9999\n"
      u"  -f, --file FILE    the template is the text of FILE\n"
      u"  --encoding NAME    how the template is written: utf-8, utf-16le, utf-16be,\n"
      u"                     ansi (the system's ANSI code page) or a code page such\n"
      u"                     as cp1251; by default UTF-8, or UTF-16 with its mark\n"
      u"  --timeout SECONDS  the longest one call into a plug-in may take: loading\n"
      u"                     it, each operation, unloading it; 30 by default, 1 to\n"
      u"                     86400\n"
      u"Every option is also written --name=VALUE. \"--\" ends the options.\n"
      u"Plug-ins run in a process of their own: what they write to standard output\n"
      u"goes to standard error (under check it is dropped), which keeps standard\n"
      u"output to the result.\n"
      u"Exit status:\n"
      u"  0    done\n"
      u"  1    a macro stayed as written, or a rule of check failed\n"
      u"  2    bad usage, an unreadable template, a plug-in that does not load,\n"
      u"       crashes, ends the process or does not return in time, an output\n"
      u"       that cannot be written; a run that stops part way says last where\n"
      u"       its output ends\n"
      u"  130  interrupted by Ctrl+C under ./vxq (0xC000013A under Windows)\n";
  const std::u16string moment = Ascii(vxq::host::kMomentForms);
  for (std::size_t at = 0; (at = usage.find_first_of(u"@#$", at)) != std::u16string::npos;) {
    const std::u16string_view with = usage[at] == u'@'   ? program
                                     : usage[at] == u'#' ? std::u16string_view(moment)
                                                         : endOfInput;
    usage.replace(at, 1, with);
    // The search resumes behind the inserted text, so an "@" within the program's own name is not
    // replaced again and the loop comes to an end.
    at += with.size();
  }
  return usage;
}

}  // namespace vxqhost
