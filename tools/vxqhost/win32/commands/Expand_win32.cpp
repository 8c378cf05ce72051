// vxqhost expand: a template in, the expanded text out.
#include <windows.h>

#include "vxqhost/win32/commands/Expand_win32.h"

#include "aevum/Aevum_win32.h"
#include "host/core/AsciiCase.h"
#include "host/core/Expansion.h"
#include "host/core/Findings.h"
#include "host/core/Messages.h"
#include "host/core/Nearest.h"
#include "host/core/TemplateReader.h"
#include "host/core/TemplateText.h"
#include "host/core/TextPosition.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/io/PartialOutput_win32.h"
#include "vxqhost/win32/io/TemplateInput_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"

namespace vxq::host {

namespace {

// The plug-ins of --plugins DIR, or of the host's own folder; warnings
// for the files that are none and for shared identifiers.
bool LoadPlugins(const CommandLine& line, const LoadSettings& settings, PluginSet& plugins,
                 std::u16string& error) {
  if (!plugins.LoadFolder(line.plugins ? *line.plugins : DefaultPluginFolder(),
                          line.plugins ? *line.plugins : ShownDefaultPluginFolder(), settings,
                          error))
    return false;
  for (const Finding& warning : plugins.Warnings()) Report(warning);
  return true;
}

}  // namespace

void ReportUnexpanded(std::u16string_view source, std::u16string_view text,
                      const Expansion& expansion) {
  // In pieces of some 64 K units: a template of many broken macros makes
  // many lines, and one write per line would cost more than the scan.
  constexpr std::size_t kPiece = 1 << 16;
  const bool json = JsonOutput();
  std::u16string lines;
  auto flush = [&] {
    if (json)
      WriteOut(lines);
    else
      WriteErr(lines);
    lines.clear();
  };
  for (const Finding& finding : ExpansionFindings(source, text, expansion)) {
    lines += json ? FindingJson(finding) : FindingText(finding) + u"\n";
    if (lines.size() >= kPiece) flush();
  }
  if (!lines.empty()) flush();
}

Answer AskPlugin(const PluginSet& plugins, std::u16string_view source, const MacroSite& site) {
  const LoadedPlugin* loaded = plugins.Find(site.id);
  if (loaded == nullptr) {
    std::vector<std::u16string_view> ids;
    // Only identifiers a macro can name are worth naming.
    for (const LoadedPlugin& plugin : plugins.All())
      if (WhyNeverNamed(plugin.id) == IdentifierProblem::kNone) ids.push_back(plugin.id);
    if (const std::optional<std::size_t> nearest = Nearest(site.id, ids))
      return {std::nullopt, Say(Msg::kUnknownIdNearest, {site.id, ids[*nearest]})};
    return {std::nullopt, Say(Msg::kUnknownId, {site.id})};
  }
  const std::optional<AevumLocale>& aevum = loaded->aevum;
  const std::u16string request(site.params);  // NUL-terminated
  const std::u16string place = PlaceIn(source, site.line, site.column);
  // The calls' names, said once (the language is set before any macro).
  static const std::u16string inProcess = Say(Msg::kCallIn, {Ascii(kProcessExport)});
  static const std::u16string inFree = Say(Msg::kCallIn, {Ascii(kFreeProcessOutDataExport)});
  // The macro as written: a complete one ends with the ")" just after its
  // parameters, and its views point into the template.
  const std::size_t length = site.end - site.begin;
  const CallSite callSite{source, site.line, site.column,
                          {site.params.data() + site.params.size() + 1 - length, length}};
  CallGuard guard(&loaded->fileName, &inProcess, &place, &callSite);
  std::optional<ProcessAnswer> answer;
  answer.emplace(loaded->plugin, reinterpret_cast<const VXQ_WideChar*>(request.c_str()));
  const int32_t result = answer->result();
  if (result == VXQ_FAILED) {
    CallGuard freeing(&loaded->fileName, &inFree, &place, &callSite);
    answer.reset();
    if (aevum)
      if (std::optional<std::u16string> why = WhyAevumRefused(site, *aevum))
        return {std::nullopt, *why, {}, loaded->fileName};
    return {std::nullopt, Say(Msg::kNoAnswer, {loaded->fileName}), {}, loaded->fileName};
  }
  if (result != VXQ_OK)
    return {std::nullopt,
            Say(Msg::kNoResultCode, {loaded->fileName, Ascii(std::to_string(result))}), {},
            loaded->fileName};
  std::u16string text, fault;
  const bool readable = ReadWideText(answer->text(), text, fault);
  {
    CallGuard freeing(&loaded->fileName, &inFree, &place, &callSite);
    answer.reset();
  }
  if (!readable)
    return {std::nullopt, Say(Msg::kAnsweredWith, {loaded->fileName, fault}), {},
            loaded->fileName};
  if (aevum)
    if (std::optional<std::u16string> note = AevumNote(site, *aevum))
      return {std::move(text), {}, *note, loaded->fileName};
  return {std::move(text), {}, {}, loaded->fileName};
}

namespace {

// The fault of a template that cannot be read, at its place; for a text
// that is not UTF-8, the option that reads it in the ANSI code page.
Finding Where(std::u16string_view source, const Unreadable& bad) {
  Finding fault{.kind = FindingKind::kError,
                .file = std::u16string(source),
                .line = bad.position.line,
                .column = bad.position.column,
                .message = bad.why};
  if (bad.notUtf8) fault.message = Say(Msg::kAnsiHint, {bad.why, Ascii(std::to_string(GetACP()))});
  return fault;
}

// The template given as an argument: whole, written at once.
int ExpandArgument(const std::u16string& text, const PluginSet& plugins) {
  const std::u16string source = Say(Msg::kSourceArgument);
  if (const std::optional<Unreadable> bad = CheckTemplate(text)) return Refuse(Where(source, *bad));
  const Expansion expansion =
      Expand(text, [&](const MacroSite& site) { return AskPlugin(plugins, source, site); });
  ReportUnexpanded(source, text, expansion);
  std::u16string out = expansion.text;
  // A template from the command line has no line end of its own.
  if (out.empty() || (out.back() != u'\n' && out.back() != u'\r')) out += u'\n';
  if (!WriteOut(JsonOutput() ? TextJson(out) : out)) return OutputFailed();
  return expansion.unexpanded.empty() ? kExitDone : kExitFaults;
}

// A template from a file or standard input, read, expanded and written
// run by run of whole lines, so that memory grows with its longest line,
// not its length. A stream keeps exactly the line ends it had.
int ExpandStream(const std::u16string& source, TemplateInput& input, const EncodingChoice& encoding,
                 CodePageTable codePage, const PluginSet& plugins) {
  TemplateReader reader(input.console ? EncodingChoice{Encoding::kUtf16Le, 0} : encoding,
                        std::move(codePage));
  bool unexpanded = false, outputFailed = false;
  const LinesFn take = [&](const Lines& lines) {
    const Expansion expansion =
        ExpandLines(lines.text, lines.firstLine,
                    [&](const MacroSite& site) { return AskPlugin(plugins, source, site); });
    ReportUnexpanded(source, lines.text, expansion);
    unexpanded = unexpanded || !expansion.unexpanded.empty();
    outputFailed = !WriteLines(expansion.text, lines.lastLine);
    return !outputFailed;
  };
  BeginPartialOutput(source);
  std::string bytes;
  std::u16string error;
  for (bool end = false; !end;) {
    if (!ReadPiece(input, bytes, end, error))
      return StopPartWay(source + u": " + error, kExitUsage);
    if (!(end ? reader.Finish(take) : reader.Add(bytes, take))) {
      if (outputFailed) return StopPartWay(OutputFailure(), kExitUsage);
      return StopPartWay(Where(source, *reader.fault()), kExitUsage);
    }
  }
  return unexpanded ? kExitFaults : kExitDone;
}

}  // namespace

int RunExpand(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);
  SetAevumClock(settings.fixedTime);
  EncodingChoice encoding;
  CodePageTable codePage;
  if (line.encoding) {
    const std::optional<EncodingChoice> named = ParseEncoding(*line.encoding);
    if (!named || (named->encoding == Encoding::kCodePage && named->codePage != 0 &&
                   !IsValidCodePage(named->codePage)))
      return Refuse(Say(Msg::kUnknownEncoding, {*line.encoding}));
    encoding = *named;
    // An ANSI code page of UTF-8 (a Windows set to use it for every
    // language) is read as UTF-8.
    if (encoding.encoding == Encoding::kCodePage && encoding.codePage == 0 && GetACP() == CP_UTF8)
      encoding = {Encoding::kUtf8, 0};
  }
  if (encoding.encoding == Encoding::kCodePage) {
    std::optional<CodePageTable> table = SystemCodePage(encoding.codePage);
    if (!table)
      return Refuse(
          Say(Msg::kCodePageUnreadable,
              {Ascii(std::to_string(encoding.codePage == 0 ? GetACP() : encoding.codePage))}));
    codePage = std::move(*table);
  }

  // Messages name the template "<arg>" (in Russian "<текст>"), "<stdin>"
  // or the file as given, as a compiler names a file, with the line and
  // column of the macro.
  const bool fromArgument = !line.file && !line.operands.empty() && line.operands[0] != u"-";
  const std::u16string source = line.file      ? *line.file
                                : fromArgument ? Say(Msg::kSourceArgument)
                                               : u"<stdin>";
  TemplateInput input;
  if (!fromArgument &&
      !(line.file ? OpenTemplate(*line.file, input, error) : OpenStandardInput(input, error)))
    return Refuse(error);

  PluginSet plugins;
  if (!LoadPlugins(line, settings, plugins, error)) return Refuse(error);
  if (fromArgument) return ExpandArgument(line.operands[0], plugins);
  if (input.console || TypedOnLinuxTerminal())
    Warn(Say(Msg::kTypeTemplate, {EndOfTypedInput(input.console)}));
  return ExpandStream(source, input, encoding, std::move(codePage), plugins);
}

}  // namespace vxq::host
