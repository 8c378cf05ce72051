// The host's command line: every option form, each command's own options
// and operands, the refusals with their messages, in one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "Utf8.h"

namespace vxqhost {
namespace {

using vxq::host::EncodeUtf8;

// Folds a whole parse into one string, so a table row needs a single comparison. The parts come in
// a fixed order whatever the order of the arguments: command, help, version, the options with a
// text value, the limit, the operands. So "expand --plugins p --locale=en-US T --at 2007-08-02"
// gives "[expand] plugins=p locale=en-US at=2007-08-02 'T'", with the operand last although it was
// typed before --at.
std::string Outcome(const std::vector<std::u16string>& args) {
  std::u16string error;
  const std::optional<CommandLine> line = ParseCommandLine(args, error);
  // The message is looked at only when there is no result; what a successful parse leaves in it is
  // not checked.
  if (!line) return "error: " + EncodeUtf8(error);
  // The brackets keep an empty command visible: "--help" alone, or after a word that is no
  // command, gives "[] help".
  std::string out = "[" + EncodeUtf8(line->command) + "]";
  if (line->help) out += " help";
  if (line->version) out += " version";
  // Pointers to the fields of the parsed line, not copies. The order here is the order the
  // expected strings must follow, and an option missing here would not show in any row.
  const std::pair<const char*, const std::optional<std::u16string>*> options[] = {
      {"plugins", &line->plugins},
      {"locale", &line->locale},
      {"at", &line->at},
      {"file", &line->file}};
  // The first star reaches the optional and asks whether the option was given, the second reaches
  // its text. A value that is present but empty would show as "at=", which differs from no option
  // at all.
  for (const auto& [name, value] : options)
    if (*value) out += std::string(" ") + name + "=" + EncodeUtf8(**value);
  // Shown only when the option was given, so the default limit does not appear in the rows. The
  // number is printed as it was read, not as typed: "--timeout=007" becomes "timeout=7s".
  if (line->timeout) out += " timeout=" + std::to_string(line->timeoutSeconds) + "s";
  // The quotes show where each operand ends, so 'size' 'x.vxq' cannot pass for one operand with a
  // space in it.
  for (const std::u16string& operand : line->operands) out += " '" + EncodeUtf8(operand) + "'";
  return out;
}

TEST(ParseCommandLine, ReadsEveryFormAndRefusesWithAReason) {
  // Each list starts at the command, without the program's own name; the empty list stands for a
  // call with no arguments.
  const std::pair<std::vector<std::u16string>, const char*> cases[] = {
      // Options before or after the operand, "--name VALUE" and "--name=VALUE".
      {{u"expand", u"--plugins", u"p", u"--locale=en-US", u"T", u"--at", u"2007-08-02"},
       "[expand] plugins=p locale=en-US at=2007-08-02 'T'"},
      {{u"expand", u"--at=2007-08-02 12:00=x"}, "[expand] at=2007-08-02 12:00=x"},
      {{u"expand"}, "[expand]"},
      {{u"expand", u"-"}, "[expand] '-'"},
      {{u"expand", u"-f", u"tpl.txt"}, "[expand] file=tpl.txt"},
      {{u"expand", u"--file", u"tpl.txt"}, "[expand] file=tpl.txt"},
      {{u"expand", u"--file=tpl.txt", u"--plugins=d"}, "[expand] plugins=d file=tpl.txt"},
      // "--" ends the options: what follows is text, dashes and all.
      {{u"expand", u"--", u"--help"}, "[expand] '--help'"},
      {{u"expand", u"--", u"-f"}, "[expand] '-f'"},
      {{u"plugins", u"--plugins", u"d", u"--locale", u"ru-RU"}, "[plugins] plugins=d locale=ru-RU"},
      {{u"info", u"--locale", u"en-US", u"x.vxq"}, "[info] locale=en-US 'x.vxq'"},
      {{u"menu", u"--at", u"2007-08-02", u"x.vxq"}, "[menu] at=2007-08-02 'x.vxq'"},
      {{u"check", u"x.vxq"}, "[check] 'x.vxq'"},
      {{u"check-probe", u"size", u"x.vxq"}, "[check-probe] 'size' 'x.vxq'"},
      // The limit on one plug-in call, for every command that loads plug-ins.
      {{u"expand", u"--timeout", u"5", u"x"}, "[expand] timeout=5s 'x'"},
      {{u"plugins", u"--timeout=86400"}, "[plugins] timeout=86400s"},
      {{u"info", u"--timeout", u"1", u"x.vxq"}, "[info] timeout=1s 'x.vxq'"},
      {{u"menu", u"--timeout=007", u"x.vxq"}, "[menu] timeout=7s 'x.vxq'"},
      {{u"check", u"--timeout", u"2", u"x.vxq"}, "[check] timeout=2s 'x.vxq'"},
      {{u"help"}, "[help]"},
      // --help, -h and --version go with every command and win over the rest.
      {{u"--help"}, "[] help"},
      {{u"-h"}, "[] help"},
      {{u"--version"}, "[] version"},
      {{u"expand", u"--help"}, "[expand] help"},
      {{u"info", u"-h"}, "[info] help"},
      {{u"check", u"--version"}, "[check] version"},
      {{u"menu", u"--when", u"-h"}, "[menu] help"},
      {{u"nonsense", u"--help"}, "[] help"},
      // Refusals.
      {{}, "error: no command given"},
      {{u"expnad", u"x"}, "error: unknown command \"expnad\""},
      {{u"expand", u"--when", u"x"}, "error: unknown option --when"},
      {{u"expand", u"-x"},
       "error: unknown option -x (a template that starts with \"-\" goes after \"--\")"},
      {{u"info", u"--at", u"2007-08-02", u"x.vxq"}, "error: option not used by info: --at"},
      {{u"info", u"-f", u"t", u"x.vxq"}, "error: option not used by info: -f"},
      {{u"expand", u"--at", u"1", u"--at=2"}, "error: --at given twice"},
      {{u"expand", u"-f", u"a", u"--file", u"b"}, "error: --file given twice"},
      {{u"expand", u"--plugins="}, "error: --plugins needs a folder"},
      {{u"expand", u"--plugins"}, "error: --plugins needs a folder"},
      {{u"expand", u"--locale="}, "error: --locale needs a locale name such as ru-RU or en-US"},
      {{u"expand", u"--at="}, "error: --at needs a moment"},
      {{u"expand", u"-f"}, "error: -f needs a file"},
      {{u"expand", u"--file="}, "error: --file needs a file"},
      {{u"expand", u"a", u"b"}, "error: too many arguments for expand"},
      {{u"expand", u"--timeout="},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"--timeout", u"0"},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"--timeout", u"86401"},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"--timeout", u"99999999999999999999"},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"--timeout", u"1.5"},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"--timeout", u"-1"},
       "error: --timeout needs a whole number of seconds from 1 to 86400"},
      {{u"expand", u"-f", u"t", u"text"}, "error: a template given twice: --file and text"},
      {{u"info"}, "error: too few arguments for info"},
      {{u"plugins", u"x"}, "error: too many arguments for plugins"},
      {{u"help", u"x"}, "error: too many arguments for help"},
  };
  for (const auto& [args, expected] : cases) {
    // The arguments joined again for the failure message, since the expected string alone does not
    // tell which spelling of an option broke.
    std::string shown;
    for (const std::u16string& arg : args) shown += " " + EncodeUtf8(arg);
    // The whole string must match, so an option set by mistake fails a row just as a missing one
    // does. A failure does not end the loop, and the remaining rows still run.
    EXPECT_EQ(Outcome(args), expected) << shown;
  }
}

// Needs its own test because Outcome leaves out a limit that was not given.
TEST(ParseCommandLine, TheLimitOnAPluginCallIsThirtySecondsByDefault) {
  std::u16string error;
  // The arguments must be ones the parser accepts, as the result is dereferenced at once.
  EXPECT_EQ(ParseCommandLine({u"expand", u"x"}, error)->timeoutSeconds, 30u);
}

TEST(Usage, NamesTheProgramAsCalledAndDescribesTheMoment) {
  const std::string usage = EncodeUtf8(Usage(u"./vxq"));
  // The spaces on both sides belong to the match: the name stands indented and is followed
  // directly by the command.
  EXPECT_NE(usage.find("  ./vxq expand "), std::string::npos);
  EXPECT_NE(usage.find("  ./vxq plugins "), std::string::npos);
  // Here the text must be absent: a usage line with a fixed program name instead of the one passed
  // in would be found by this search.
  EXPECT_EQ(usage.find("vxqhost expand"), std::string::npos);
  // The nested brackets say that seconds need a time before them and milliseconds need seconds.
  EXPECT_NE(usage.find("YYYY-MM-DD[ HH:MM[:SS[.mmm]]]"), std::string::npos);
}

}  // namespace
}  // namespace vxqhost
