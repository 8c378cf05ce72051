/*
 * Replaces the macros of a template by the answers of a callback and words the reports on those
 * that stay. Expand walks the macro sites and the near misses of one text in order and fills the
 * output and three lists, whose sites hold offsets into that same text. ExpandLines does this for
 * a piece of a template and shifts only line numbers, so the message functions must be given the
 * piece, not the whole template.
 */
#include "host/core/Expansion.h"

#include "host/core/Findings.h"
#include "host/core/Messages.h"
#include "host/core/NearMiss.h"
#include "host/core/TextPosition.h"
#include "host/core/Utf8.h"

namespace vxq::host {

namespace {

std::u16string WhyNearMiss(NearMissKind kind) {
  switch (kind) {
    case NearMissKind::kKeywordCase: return Say(Msg::kKeywordCase);
    case NearMissKind::kKeywordSpelling: return Say(Msg::kKeywordSpelling);
    case NearMissKind::kKeywordSpace: break;
  }
  return Say(Msg::kKeywordSpace);
}

}  // namespace

Expansion Expand(std::u16string_view text, const AskFn& ask) {
  Expansion result;
  Expand(text, ask, result);
  return result;
}

void Expand(std::u16string_view text, const AskFn& ask, Expansion& result) {
  // `text` must not be a view of `result.text`, which is emptied here before `text` is read.
  result.text.clear();
  result.expanded.clear();
  result.unexpanded.clear();
  result.notes.clear();
  result.text.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is in the output already
  // Near misses inside a complete macro belong to its parameters, which go
  // to the plug-in as written; the others are reported in the order of the
  // text among the macros that stayed.
  const std::vector<NearMiss> misses = FindNearMisses(text);
  std::size_t nextMiss = 0;
  // nextMiss only moves forward, so a miss is either reported or skipped, once. One that starts
  // inside a broken macro is not skipped: it is listed after that macro, when the next site or the
  // end of the text is reached.
  auto reportMissesBefore = [&](std::size_t offset) {
    for (; nextMiss < misses.size() && misses[nextMiss].begin < offset; ++nextMiss) {
      const NearMiss& miss = misses[nextMiss];
      MacroSite site;
      site.begin = miss.begin;
      site.end = miss.end;
      site.line = miss.line;
      site.column = miss.column;
      result.unexpanded.push_back({site, WhyNearMiss(miss.kind), true});
    }
  };
  auto skipMissesBefore = [&](std::size_t offset) {
    while (nextMiss < misses.size() && misses[nextMiss].begin < offset) ++nextMiss;
  };
  // The sites in a list each thread keeps, as `result`'s are kept: taken
  // for the loop and given back after it, so that an expansion `ask` made
  // meanwhile would find none and make its own.
  thread_local std::vector<MacroSite> kept;
  std::vector<MacroSite> sites = std::move(kept);
  FindMacros(text, sites);
  result.expanded.reserve(sites.size());
  for (const MacroSite& site : sites) {
    reportMissesBefore(site.begin);
    Answer answer;
    if (site.form == MacroForm::kNoComma) {
      answer.why = Say(Msg::kNoComma);
    } else if (site.form == MacroForm::kUnclosed) {
      answer.why = Say(Msg::kUnclosed);
    } else {
      answer = ask(site);
      skipMissesBefore(site.end);
    }
    // An empty text is still an answer and removes the macro; only a missing one keeps it.
    // `copied` then stays where it is, so the macro goes out later with the text around it.
    if (!answer.text) {
      result.unexpanded.push_back(
          {site, std::move(answer.why), false, std::u16string(answer.plugin)});
      continue;  // the text goes on being copied as it is
    }
    if (!answer.note.empty())
      result.notes.push_back({site, std::move(answer.note), std::u16string(answer.plugin)});
    // The answer is a view good only until the next ask, so it is copied within this turn. With
    // `copied` at 0, a macro from 5 to 12 and an answer of 3 units, outBegin is 5, outEnd is 8 and
    // `copied` becomes 12.
    result.text.append(text.substr(copied, site.begin - copied));
    const std::size_t outBegin = result.text.size();
    result.text.append(*answer.text);
    result.expanded.push_back({site, outBegin, result.text.size()});
    copied = site.end;
  }
  reportMissesBefore(text.size());
  result.text.append(text.substr(copied));
  // Replaces the list a nested expansion may have left here. If `ask` throws, this is not reached
  // and the next call on the thread starts with an empty list.
  kept = std::move(sites);
}

Expansion ExpandLines(std::u16string_view text, std::size_t firstLine, const AskFn& ask) {
  Expansion expansion;
  ExpandLines(text, firstLine, ask, expansion);
  return expansion;
}

void ExpandLines(std::u16string_view text, std::size_t firstLine, const AskFn& ask,
                 Expansion& expansion) {
  const std::size_t before = firstLine - 1;  // the lines of the template before `text`
  const auto askNumbered = [&](const MacroSite& site) {
    MacroSite numbered = site;
    numbered.line += before;
    return ask(numbered);
  };
  Expand(text, askNumbered, expansion);
  // Expand lists its own sites, not the numbered copies `ask` saw, so the shift is added here
  // once. Columns need none, as the piece starts with a whole line.
  for (ExpandedMacro& macro : expansion.expanded) macro.site.line += before;
  for (UnexpandedMacro& macro : expansion.unexpanded) macro.site.line += before;
  for (MacroNote& note : expansion.notes) note.site.line += before;
}

std::u16string UnexpandedMessage(std::u16string_view text, const UnexpandedMacro& macro) {
  std::u16string message;
  AppendUnexpandedMessage(message, text, macro);
  return message;
}

void AppendUnexpandedMessage(std::u16string& out, std::u16string_view text,
                             const UnexpandedMacro& macro) {
  constexpr std::size_t kLongest = 60;
  const MacroSite& site = macro.site;
  const std::u16string_view written = text.substr(site.begin, site.end - site.begin);
  const Msg key = macro.notAMacro ? Msg::kNotAMacro : Msg::kStaysAsWritten;
  // A macro of 60 units is shown whole; one of 61 becomes its first 60 and three dots.
  if (written.size() <= kLongest) {
    SayTo(out, key, {written, macro.why});
  } else {
    std::u16string shown(written.substr(0, kLongest));
    shown += u"...";
    SayTo(out, key, {shown, macro.why});
  }
}

std::u16string DescribeUnexpanded(std::u16string_view source, std::u16string_view text,
                                  const UnexpandedMacro& macro) {
  return PlaceIn(source, macro.site.line, macro.site.column) + u": " +
         UnexpandedMessage(text, macro);
}

std::u16string DescribeNote(std::u16string_view source, const MacroNote& note) {
  return PlaceIn(source, note.site.line, note.site.column) + u": " + note.note;
}

void ReportLines(std::u16string_view source, std::u16string_view text, const Expansion& expansion,
                 const std::function<void(std::u16string)>& line) {
  for (const Finding& finding : ExpansionFindings(source, text, expansion))
    line(FindingText(finding));
}

}  // namespace vxq::host
