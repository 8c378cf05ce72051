// vxqhost expand: a template in, the expanded text out.
#include <windows.h>

#include "vxqhost/win32/commands/Expand_win32.h"

#include <functional>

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
  // The lines are written in place into a buffer kept from run to run.
  const bool json = JsonOutput();
  static std::u16string lines;
  lines.clear();
  auto flush = [&] {
    if (json)
      WriteOut(lines);
    else
      WriteErr(lines);
    lines.clear();
  };
  VisitExpansionFindings(source, text, expansion, [&](const Finding& finding) {
    if (json)
      AppendFindingJson(lines, finding);
    else
      AppendFindingLine(lines, finding);
    if (lines.size() >= kPiece) flush();
  });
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
  // The parameters with their NUL: a buffer kept from macro to macro (a
  // macro's call never asks for another), since making one anew for each
  // cost an allocation a macro.
  static std::u16string request;
  request.assign(site.params);
  // The macro as written: a complete one ends with the ")" just after its
  // parameters, and its views point into the template.
  const std::size_t length = site.end - site.begin;
  const CallSite callSite{source, site.line, site.column,
                          {site.params.data() + site.params.size() + 1 - length, length}};
  // Each guard names one call, and no more than it: the host's own work on
  // the answer is not the plug-in's.
  std::optional<ProcessAnswer> answer;
  {
    CallGuard guard(&loaded->fileName, MacroCall::kProcess, &callSite);
    answer.emplace(loaded->plugin, reinterpret_cast<const VXQ_WideChar*>(request.c_str()));
  }
  const auto handBack = [&] {
    CallGuard freeing(&loaded->fileName, MacroCall::kFreeOutData, &callSite);
    answer.reset();
  };
  const int32_t result = answer->result();
  if (result == VXQ_FAILED) {
    handBack();
    if (aevum)
      if (std::optional<std::u16string> why = WhyAevumRefused(site, *aevum))
        return {std::nullopt, std::move(*why), {}, loaded->fileName};
    return {std::nullopt, Say(Msg::kNoAnswer, {loaded->fileName}), {}, loaded->fileName};
  }
  if (result != VXQ_OK) {
    handBack();
    return {std::nullopt,
            Say(Msg::kNoResultCode, {loaded->fileName, Ascii(std::to_string(result))}), {},
            loaded->fileName};
  }
  // The answer's text, in a buffer kept from macro to macro as the request's.
  static std::u16string text;
  std::u16string fault;
  const bool readable = ReadWideText(answer->text(), text, fault);
  handBack();
  if (!readable)
    return {std::nullopt, Say(Msg::kAnsweredWith, {loaded->fileName, fault}), {},
            loaded->fileName};
  if (aevum)
    if (std::optional<std::u16string> note = AevumNote(site, text, *aevum))
      return {text, {}, std::move(*note), loaded->fileName};
  return {text, {}, {}, loaded->fileName};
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

// Hands `take` the runs of whole lines of a template; false when `take`
// said stop, or with `why` when the template cannot be read.
using LinesSource = std::function<bool(const LinesFn& take, Finding& why)>;

// A template from a file or standard input, read piece by piece and cut
// into runs of whole lines as its bytes arrive.
LinesSource StreamLines(const std::u16string& source, TemplateInput& input,
                        TemplateReader& reader) {
  return [&source, &input, &reader](const LinesFn& take, Finding& why) {
    std::string bytes;
    std::u16string error;
    for (bool end = false; !end;) {
      if (!ReadPiece(input, bytes, end, error)) {
        why = {.kind = FindingKind::kError, .message = source + u": " + error};
        return false;
      }
      if (!(end ? reader.Finish(take) : reader.Add(bytes, take))) {
        if (reader.fault()) why = Where(source, *reader.fault());
        return false;
      }
    }
    return true;
  };
}

// The template given as an argument: one run, all its lines.
LinesSource ArgumentLines(const std::u16string& source, const std::u16string& text) {
  return [&source, &text](const LinesFn& take, Finding& why) {
    if (const std::optional<Unreadable> bad = CheckTemplate(text)) {
      why = Where(source, *bad);
      return false;
    }
    const bool endsLine = !text.empty() && (text.back() == u'\n' || text.back() == u'\r');
    const std::size_t lastLine = TextLocator(text).Locate(text.size()).line - (endsLine ? 1 : 0);
    return take(Lines{text, 1, lastLine});
  };
}

// The template `source` names, expanded and written run by run of whole
// lines as `lines` hands them out, so that memory grows with its longest
// line, not its length. A stream keeps exactly the line ends it had; a
// template from the command line has none of its own, and its output gets
// one. The argument is one run, written in one piece, so that its output
// never stops part way: only a stream's output says where it ends.
int ExpandTemplate(const std::u16string& source, bool fromArgument, const LinesSource& lines,
                   const PluginSet& plugins) {
  bool unexpanded = false, outputFailed = false;
  // One expansion written over run after run, its lists and text keeping
  // their room (FindMacros tells why).
  Expansion expansion;
  const AskFn ask = [&](const MacroSite& site) { return AskPlugin(plugins, source, site); };
  const LinesFn take = [&](const Lines& run) {
    ExpandLines(run.text, run.firstLine, ask, expansion);
    ReportUnexpanded(source, run.text, expansion);
    unexpanded = unexpanded || !expansion.unexpanded.empty();
    std::u16string& out = expansion.text;
    if (fromArgument && (out.empty() || (out.back() != u'\n' && out.back() != u'\r'))) out += u'\n';
    outputFailed = !WriteLines(out, run.lastLine);
    return !outputFailed;
  };
  if (!fromArgument) BeginPartialOutput(source);
  Finding why;
  if (!lines(take, why)) {
    if (outputFailed) return StopPartWay(OutputFailure(), kExitUsage);
    return StopPartWay(why, kExitUsage);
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
  if (fromArgument)
    return ExpandTemplate(source, true, ArgumentLines(source, line.operands[0]), plugins);
  if (input.console || TypedOnLinuxTerminal())
    Warn(Say(Msg::kTypeTemplate, {EndOfTypedInput(input.console)}));
  TemplateReader reader(input.console ? EncodingChoice{Encoding::kUtf16Le, 0} : encoding,
                        std::move(codePage));
  return ExpandTemplate(source, false, StreamLines(source, input, reader), plugins);
}

}  // namespace vxq::host
