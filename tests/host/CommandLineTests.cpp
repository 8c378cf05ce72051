// The host's command line: every option form, each command's own options
// and operands, the refusals with their messages, in one table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/CommandLine.h"

namespace vxq::host {
namespace {

// Flattens a parse result into one string, so that a table row can state the whole expectation as
// text. A refusal becomes "error: " and its message. Otherwise the command stands in brackets,
// followed by the options in a fixed order, whatever their order among the arguments, and the
// operands last.
std::string Outcome(const std::vector<std::u16string>& args) {
  std::u16string error;
  const std::optional<CommandLine> line = ParseCommandLine(args, error);
  if (!line) return "error: " + EncodeUtf8(error);
  std::string out = "[" + EncodeUtf8(line->command) + "]";
  if (line->help) out += " help";
  if (line->version) out += " version";
  // The order here is the order in the expected strings: plugins, locale, at, file. The entries
  // point at the parsed line's own members, so nothing is copied. "-f" and "--file" both show as
  // "file=".
  const std::pair<const char*, const std::optional<std::u16string>*> options[] = {
      {"plugins", &line->plugins},
      {"locale", &line->locale},
      {"at", &line->at},
      {"file", &line->file}};
  // The first dereference reaches the optional, the second its text; an option that was not given
  // prints nothing.
  for (const auto& [name, value] : options)
    if (*value) out += std::string(" ") + name + "=" + EncodeUtf8(**value);
  if (line->json) out += " json";
  // The limit has a value even when the option is absent, so whether it was given is asked first.
  // The number is printed as parsed: "--timeout=007" shows as "timeout=7s".
  if (line->timeout) out += " timeout=" + std::to_string(line->timeoutSeconds) + "s";
  // The quotes show where an operand starts and ends, and keep the operand '--help' after "--"
  // apart from the help flag.
  for (const std::u16string& operand : line->operands) out += " '" + EncodeUtf8(operand) + "'";
  return out;
}

TEST(ParseCommandLine, ReadsEveryFormAndRefusesWithAReason) {
  // Some rows pin less obvious rules. "--at=2007-08-02 12:00=x" is cut at its first "=", and the
  // moment is kept as written, not checked here. In "--timeout -1" the "-1" is taken as the
  // option's value and refused for its range, not as an unknown option. "menu --when -h" gives
  // help in spite of the unknown option, and "nonsense --help" drops the unknown command's name.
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
      // --json, a flag without a value, for the commands whose findings
      // programs read.
      {{u"expand", u"--json", u"T"}, "[expand] json 'T'"},
      {{u"plugins", u"--json"}, "[plugins] json"},
      {{u"menu", u"x.vxq", u"--json"}, "[menu] json 'x.vxq'"},
      {{u"expand", u"--json", u"--json"}, "error: --json given twice"},
      {{u"expand", u"--json=yes"}, "error: --json takes no value"},
      {{u"info", u"--json", u"x.vxq"}, "error: info does not accept the option --json"},
      {{u"check", u"--json", u"x.vxq"}, "error: check does not accept the option --json"},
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
      {{u"info", u"--at", u"2007-08-02", u"x.vxq"}, "error: info does not accept the option --at"},
      {{u"info", u"-f", u"t", u"x.vxq"}, "error: info does not accept the option -f"},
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
  // The joined arguments label a failing row, since the rows have no names. EXPECT_EQ lets the
  // remaining rows run after a failure.
  for (const auto& [args, expected] : cases) {
    std::string shown;
    for (const std::u16string& arg : args) shown += " " + EncodeUtf8(arg);
    EXPECT_EQ(Outcome(args), expected) << shown;
  }
}

// Outcome shows the limit only when --timeout was given, so the default needs a test of its own.
TEST(ParseCommandLine, TheLimitOnAPluginCallIsThirtySecondsByDefault) {
  std::u16string error;
  EXPECT_EQ(ParseCommandLine({u"expand", u"x"}, error)->timeoutSeconds, 30u);
}

TEST(Usage, NamesTheProgramAsCalledAndDescribesTheMoment) {
  const std::string usage = EncodeUtf8(Usage(u"./vxq", u"Ctrl+D", 130));
  EXPECT_NE(usage.find("  ./vxq expand "), std::string::npos);
  EXPECT_NE(usage.find("  ./vxq plugins "), std::string::npos);
  // The program's usual name must not be fixed in the text when it is called by another.
  EXPECT_EQ(usage.find("vxqhost expand"), std::string::npos);
  EXPECT_NE(usage.find("yyyy-MM-dd[ HH:mm[:ss[.fff]]]"), std::string::npos);
  // The break and the six spaces belong to the expectation: they pin where the sentence with the
  // key's name wraps and how it is indented.
  EXPECT_NE(usage.find("press\n      Ctrl+D on a new line"), std::string::npos);
}

// The options the usage lists, from its Options part: on each line its
// forms, "-f" and "--file" on one.
std::vector<std::vector<std::string>> ListedOptions(const std::string& usage) {
  std::vector<std::vector<std::string>> options;
  // The 10 is the length of "\nOptions:\n", so reading starts at the first option's line. The
  // heading is searched in English, hence the caller sets that language first.
  std::istringstream lines(usage.substr(usage.find("\nOptions:\n") + 10));
  std::string line;
  // The part ends at the first line not indented by two spaces, an empty one included.
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    std::istringstream words(line);
    std::vector<std::string> forms;
    std::string word;
    // A comma after a form says that another follows: a line starting "-f, --file" gives both. The
    // first form without a comma is the last, so a dash later in the description is not taken for
    // an option.
    while (words >> word && word[0] == '-') {
      const bool more = word.back() == ',';
      if (more) word.pop_back();
      forms.push_back(word);
      if (!more) break;
    }
    // A line that does not start with a form, such as a wrapped description, adds nothing.
    if (!forms.empty()) options.push_back(forms);
  }
  return options;
}

// Every option a command accepts is in its synopsis, and no other: the
// command line is asked about each option of the usage with each command.
TEST(Usage, EachSynopsisNamesExactlyTheOptionsItsCommandAccepts) {
  SetLanguage(Language::kEnglish);
  const auto options = ListedOptions(EncodeUtf8(Usage(u"vxqhost", u"", 130)));
  // The fixed list also guards the loops below: if the scan found no options, they would pass
  // without checking anything.
  EXPECT_EQ(
      options,
      (std::vector<std::vector<std::string>>{
          {"--plugins"}, {"--locale"}, {"--at"}, {"-f", "--file"}, {"--timeout"}, {"--encoding"},
          {"--json"}}));
  for (const char16_t* command : {u"expand", u"plugins", u"info", u"menu", u"check"}) {
    const std::string synopsis = EncodeUtf8(Synopsis(u"vxqhost", command));
    ASSERT_EQ(synopsis.rfind("vxqhost " + EncodeUtf8(command) + " ", 0), 0u) << synopsis;
    for (const std::vector<std::string>& forms : options) {
      bool shown = false;
      // One form in the synopsis stands for its whole group: expand shows "-f" but not "--file",
      // and both count as shown. The space or bracket on either side keeps a name from matching
      // inside a longer one.
      for (const std::string& form : forms)
        shown = shown || synopsis.find(" " + form + " ") != std::string::npos ||
                synopsis.find("[" + form + " ") != std::string::npos ||
                synopsis.find("[" + form + "]") != std::string::npos;
      for (const std::string& form : forms) {
        std::u16string error;
        const std::u16string name(form.begin(), form.end());
        // The "1" serves as a value and "x" as an operand. The line may still be refused for
        // another reason, as "plugins --timeout 1 x" is for its extra operand; that counts as
        // accepting the option. Only the message that this command does not use this very form
        // counts against it, and the error is looked at only after a refusal.
        const bool accepted = ParseCommandLine({command, name, u"1", u"x"}, error) ||
                              error != Say(Msg::kOptionNotUsed, {command, name});
        // Equality checks both directions: an option accepted but not named fails, and so does one
        // named but refused.
        EXPECT_EQ(accepted, shown) << form << " in: " << synopsis;
      }
    }
  }
  // This command parses, as the table above shows, but has no synopsis.
  EXPECT_EQ(Synopsis(u"vxqhost", u"check-probe"), u"");
}

TEST(Usage, ShowsEachCommandsOperandsAndFitsEightyColumns) {
  EXPECT_EQ(Synopsis(u"vxqhost", u"info"),
            u"vxqhost info [--locale NAME] [--timeout SECONDS] PLUGIN.vxq");
  EXPECT_EQ(Synopsis(u"vxqhost", u"plugins"),
            u"vxqhost plugins [--plugins DIR] [--locale NAME] [--timeout SECONDS] [--json]");
  EXPECT_EQ(Synopsis(u"vxqhost", u"expand"),
            u"vxqhost expand [--plugins DIR] [--locale NAME] [--at MOMENT] [--timeout SECONDS] "
            u"[--encoding NAME] [--json] [TEXT | -f FILE | -]");
  // The texts differ in length between the languages, so the width is checked in both.
  for (const auto language : {Language::kEnglish, Language::kRussian}) {
    SetLanguage(language);
    // A long name of the wrapper as typed, and the Windows status.
    for (const char16_t* program : {u"vxqhost", u"~/projects/vxq/vxq"}) {
      const std::u16string usage = Usage(program, u"Ctrl+Z", 0xC000013A);
      std::size_t start = 0;
      // Measures each line up to its "\n", which is not counted; 79 leaves the last of eighty
      // columns free. The length is taken in UTF-16 units, where a Russian letter is one, while in
      // UTF-8 it would count as two.
      for (std::size_t end = usage.find(u'\n'); end != std::u16string::npos;
           start = end + 1, end = usage.find(u'\n', start))
        EXPECT_LE(end - start, 79u) << EncodeUtf8(usage.substr(start, end - start));
      // The large status is written in hexadecimal, whereas 130 below is in decimal.
      EXPECT_NE(usage.find(u"\n  0xC000013A  "), std::u16string::npos) << EncodeUtf8(usage);
      EXPECT_EQ(usage.find(u"./vxq"), std::u16string::npos);
    }
  }
  // The language set in the loop stays in force after it, and "success" below is English, as are
  // the messages other tests expect.
  SetLanguage(Language::kEnglish);
  const std::u16string usage = Usage(u"./vxq", u"Ctrl+D", 130);
  EXPECT_NE(usage.find(u"\n  130  "), std::u16string::npos);
  // Four spaces after "0" match two after "130": both descriptions start in the same column.
  EXPECT_NE(usage.find(u"\n  0    success\n"), std::u16string::npos);
}

}  // namespace
}  // namespace vxq::host
