/*
 * Replaces the macros in a template with their answers and records what happened to each site.
 * Expand walks the sites in text order, copying the plain text between them. A site without an
 * answer keeps its original text and gets a reason, which DescribeUnexpanded later turns into a
 * message.
 */
#include "Expansion.h"

#include "TextPosition.h"
#include "Utf8.h"

namespace vxq::host {

Expansion Expand(std::u16string_view text, const AskFn& ask) {
  Expansion result;
  result.text.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is in the output already
  for (const MacroSite& site : FindMacros(text)) {
    Answer answer;
    if (site.form == MacroForm::kNoComma) {
      answer.why = u"it has no comma after the identifier";
    } else if (site.form == MacroForm::kUnclosed) {
      answer.why = u"it is not closed on its line";
    } else {
      answer = ask(site);
    }
    if (!answer.text) {
      result.unexpanded.push_back({site, std::move(answer.why)});
      continue;  // the text goes on being copied as it is
    }
    // Sites must come in ascending order without overlap, or this length would wrap around. With a
    // macro at 3 to 10 and a two-unit answer, units 0 to 2 are copied, the answer fills 3 to 5 of
    // the output, and copying resumes at 10.
    result.text.append(text.substr(copied, site.begin - copied));
    const std::size_t outBegin = result.text.size();
    result.text.append(*answer.text);
    result.expanded.push_back({site, outBegin, result.text.size()});
    copied = site.end;
  }
  result.text.append(text.substr(copied));
  return result;
}

std::u16string DescribeUnexpanded(std::u16string_view source, std::u16string_view text,
                                  const UnexpandedMacro& macro) {
  // Counts UTF-16 units: a macro of exactly 60 is shown whole, one of 75 as its first 60 and three
  // dots.
  constexpr std::size_t kLongest = 60;
  const MacroSite& site = macro.site;
  // The offsets index the text that was given to Expand, so the same text must be passed here.
  const std::u16string_view written = text.substr(site.begin, site.end - site.begin);
  std::u16string shown(written.substr(0, kLongest));
  if (written.size() > kLongest) shown += u"...";
  return PlaceIn(source, site.line, site.column) + u": " + shown + u" stays as written: " +
         macro.why;
}

}  // namespace vxq::host
