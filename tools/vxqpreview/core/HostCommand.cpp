/*
 * Turns the window's settings into argument lists of plain words, then into one command-line
 * string. Quoting happens only in CommandLine, so words must reach it unquoted. The three list
 * builders share AddCommon for the optional settings, and nothing keeps state between calls.
 */
#include "vxqpreview/core/HostCommand.h"

namespace vxq::preview {

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
    return std::u16string(argument);
  std::u16string quoted = u"\"";
  // Backslashes wait here uncounted in the output until the next character decides their number:
  // one before a quote becomes 2 * 1 + 1 = 3, one before a letter stays 1.
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped;
    // before anything else they stand for themselves.
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  // Undoubled, a trailing backslash would escape the closing quote and the argument would swallow
  // the next.
  quoted.append(2 * backslashes, u'\\');  // before the closing quote
  quoted += u'"';
  return quoted;
}

std::u16string CommandLine(std::u16string_view program, const std::vector<std::u16string>& args) {
  std::u16string line = QuoteArgument(program);
  for (const std::u16string& arg : args) line += u' ' + QuoteArgument(arg);
  return line;
}

namespace {

// An empty setting drops the option together with its value. `moment` is false for a run that
// takes no --at.
void AddCommon(std::vector<std::u16string>& args, const HostSettings& settings, bool moment) {
  if (!settings.locale.empty()) args.insert(args.end(), {u"--locale", settings.locale});
  if (moment && !settings.moment.empty()) args.insert(args.end(), {u"--at", settings.moment});
  if (!settings.timeout.empty()) args.insert(args.end(), {u"--timeout", settings.timeout});
}

}  // namespace

std::vector<std::u16string> ExpandArguments(const HostSettings& settings,
                                            std::u16string_view file) {
  // An empty plug-in folder still keeps its place, since QuoteArgument writes it as "".
  std::vector<std::u16string> args{u"expand", u"--json", u"--plugins", settings.plugins};
  AddCommon(args, settings, true);
  if (file.empty()) {
    args.push_back(u"-");
  } else {
    args.insert(args.end(), {u"-f", std::u16string(file)});
  }
  return args;
}

std::vector<std::u16string> PluginsArguments(const HostSettings& settings) {
  std::vector<std::u16string> args{u"plugins", u"--json", u"--plugins", settings.plugins};
  AddCommon(args, settings, false);
  return args;
}

std::vector<std::u16string> MenuArguments(const HostSettings& settings,
                                          std::u16string_view plugin) {
  std::vector<std::u16string> args{u"menu", u"--json"};
  AddCommon(args, settings, true);
  args.push_back(std::u16string(plugin));
  return args;
}

}  // namespace vxq::preview
