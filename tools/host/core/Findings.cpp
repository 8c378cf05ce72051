/*
 * Turns what the host found into findings and prints each as a plain line or a JSON record.
 * VisitExpansionFindings merges an expansion's unexpanded macros and notes into one sequence in
 * template order, and ExpansionFindings collects copies of that sequence. The writers need only
 * the Finding itself, and a line number of 0 makes them leave out the place. TextJson and EndJson
 * write the records that are not findings.
 */
#include "host/core/Findings.h"

#include "host/core/JsonLine.h"
#include "host/core/TextPosition.h"

namespace vxq::host {

std::u16string_view FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kUnexpanded: return u"unexpanded";
    case FindingKind::kNearMiss: return u"near-miss";
    case FindingKind::kNote: return u"note";
    case FindingKind::kWarning: return u"warning";
    case FindingKind::kWaiting: return u"waiting";
    case FindingKind::kError: break;
  }
  return u"error";
}

std::u16string FindingText(const Finding& finding) {
  if (finding.line == 0) return finding.message;
  std::u16string text;
  AppendPlace(text, finding.file, finding.line, finding.column);
  text.append(u": ", 2);
  text.append(finding.message);
  return text;
}

void AppendFindingLine(std::u16string& out, const Finding& finding) {
  if (finding.line != 0) {
    AppendPlace(out, finding.file, finding.line, finding.column);
    out.append(u": ", 2);
  }
  out.append(finding.message);
  out += u'\n';
}

std::u16string FindingJson(const Finding& finding) {
  std::u16string out;
  AppendFindingJson(out, finding);
  return out;
}

void AppendFindingJson(std::u16string& out, const Finding& finding) {
  JsonLine json(out, FindingKindName(finding.kind));
  auto place = [&] {
    if (finding.line == 0) return;
    json.Text(u"file", finding.file).Number(u"line", finding.line).Number(u"column", finding.column);
  };
  // A waiting record names the plug-in before the place, even when the name is empty, and closes
  // with the limit instead of a message.
  if (finding.kind == FindingKind::kWaiting) {
    json.Text(u"plugin", finding.plugin);
    place();
    if (!finding.macro.empty()) json.Text(u"macro", finding.macro);
    json.Number(u"limit", finding.limit).End();
    return;
  }
  place();
  if (!finding.macro.empty()) json.Text(u"macro", finding.macro);
  if (!finding.plugin.empty()) json.Text(u"plugin", finding.plugin);
  json.Text(u"message", finding.message).End();
}

std::vector<Finding> ExpansionFindings(std::u16string_view source, std::u16string_view text,
                                       const Expansion& expansion) {
  std::vector<Finding> findings;
  VisitExpansionFindings(source, text, expansion,
                         [&](const Finding& finding) { findings.push_back(finding); });
  return findings;
}

void VisitExpansionFindings(std::u16string_view source, std::u16string_view text,
                            const Expansion& expansion,
                            const std::function<void(const Finding&)>& take) {
  const std::vector<UnexpandedMacro>& unexpanded = expansion.unexpanded;
  const std::vector<MacroNote>& notes = expansion.notes;
  // One Finding serves the whole walk, so both branches must set kind, place, macro, plugin and
  // message, or values of the turn before would show through. `take` must copy what it wants to
  // keep.
  Finding finding;
  finding.file.assign(source);
  std::size_t u = 0, n = 0;
  // The merge relies on both lists being sorted by site.begin. The end of the notes is tested
  // first so that notes[n] is not read past it; at equal offsets the `<` fails and the note goes
  // first. Macros at 4 and 30 with a note at 12 come out as 4, 12, 30.
  while (u < unexpanded.size() || n < notes.size()) {
    if (n == notes.size() ||
        (u < unexpanded.size() && unexpanded[u].site.begin < notes[n].site.begin)) {
      const UnexpandedMacro& macro = unexpanded[u++];
      // A complete macro that no plug-in claimed names an identifier no
      // plug-in has: as much a near miss as a misspelt keyword.
      const bool unclaimed = macro.site.form == MacroForm::kComplete && macro.plugin.empty();
      finding.kind = macro.notAMacro || unclaimed ? FindingKind::kNearMiss : FindingKind::kUnexpanded;
      finding.line = macro.site.line;
      finding.column = macro.site.column;
      finding.macro.assign(text.substr(macro.site.begin, macro.site.end - macro.site.begin));
      finding.plugin.assign(macro.plugin);
      finding.message.clear();
      AppendUnexpandedMessage(finding.message, text, macro);
    } else {
      const MacroNote& note = notes[n++];
      finding.kind = FindingKind::kNote;
      finding.line = note.site.line;
      finding.column = note.site.column;
      finding.macro.assign(text.substr(note.site.begin, note.site.end - note.site.begin));
      finding.plugin.assign(note.plugin);
      finding.message.assign(note.note);
    }
    take(finding);
  }
}

std::u16string TextJson(std::u16string_view text) {
  std::u16string records;
  // Each turn removes at least one unit, since a line end at offset 0 still gives an `end` of 1 or
  // 2. "a\r\nb" makes two records, "a\r\n" and "b"; an empty text makes none.
  while (!text.empty()) {
    std::size_t end = text.find_first_of(u"\r\n");
    if (end == std::u16string_view::npos)
      end = text.size();
    else if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      end += 2;
    else
      end += 1;
    JsonLine(records, u"text").Text(u"text", text.substr(0, end)).End();
    text.remove_prefix(end);
  }
  return records;
}

std::u16string EndJson(int status) {
  // Number takes an unsigned value, so `status` must be zero or more: the cast would turn -1 into
  // 18446744073709551615.
  return JsonLine(u"end").Number(u"status", static_cast<std::uint64_t>(status)).Done();
}

}  // namespace vxq::host
