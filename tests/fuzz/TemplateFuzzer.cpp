// A libFuzzer target over the host's template scanner and expansion. The
// input is a template's bytes; those that are no readable template (not
// UTF-8, a NUL) must be refused without a fault, the others are expanded
// with an asking that answers some macros and not others. Beyond running
// without a fault under ASan and UBSan, every input is held to:
//   - the sites come in the order of the text, each within it, complete
//     macros never overlapping, each starting with the keyword;
//   - the expanded text, with every answer put back to the macro it
//     replaced, is the template exactly;
//   - read in pieces (of 1 to 7 bytes, by the input's length), a template
//     gives the same text in runs of whole lines (the "\n" of a "\r\n" cut
//     after its "\r" in a run of its own), or the same refusal at the same
//     place, as read whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Expansion.h"
#include "host/core/Template.h"
#include "host/core/TemplateReader.h"
#include "host/core/TemplateText.h"

namespace {

using namespace vxq::host;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text;
  const std::optional<Unreadable> refused = DecodeTemplate(bytes, text);

  TemplateReader reader;
  std::u16string pieces;
  std::size_t nextLine = 1;
  const LinesFn take = [&](const Lines& lines) {
    // The "\n" of a "\r\n" cut after its "\r" follows on its own, in the
    // line it ends.
    const bool lineFeedAfterCr = lines.text == u"\n" && !pieces.empty() && pieces.back() == u'\r' &&
                                 lines.firstLine + 1 == nextLine &&
                                 lines.lastLine == lines.firstLine;
    Require(lineFeedAfterCr || (lines.firstLine == nextLine && lines.lastLine >= lines.firstLine),
            "runs in order");
    Require(lines.text.back() == u'\n' || lines.text.back() == u'\r' ||
                pieces.size() + lines.text.size() == text.size(),
            "runs of whole lines");
    nextLine = lines.lastLine + 1;
    pieces.append(lines.text);
    return true;
  };
  const std::size_t piece = size % 7 + 1;
  bool read = true;
  for (std::size_t at = 0; read && at < size; at += piece)
    read = reader.Add(bytes.substr(at, piece), take);
  if (read) read = reader.Finish(take);
  Require(read == !refused, "read in pieces as read whole");
  if (refused) {
    Require(reader.fault()->why == refused->why &&
                reader.fault()->position.line == refused->position.line &&
                reader.fault()->position.column == refused->position.column,
            "refused in pieces as whole");
    return 0;
  }
  Require(pieces == text, "the same text in pieces");

  std::size_t previous = 0, completeEnd = 0;
  for (const MacroSite& site : FindMacros(text)) {
    Require(site.begin >= previous && site.begin < site.end && site.end <= text.size(),
            "sites in order, within the text");
    Require(text.compare(site.begin, 7, u"%extrn(") == 0, "a site starts with the keyword");
    if (site.form == MacroForm::kComplete) {
      Require(site.begin >= completeEnd, "complete macros do not overlap");
      completeEnd = site.end;
      Require(text[site.end - 1] == u')', "a complete macro ends with its parenthesis");
    }
    previous = site.begin + 1;
  }

  // Answers of every length, an empty one and one that looks like a macro;
  // a parameter text ending in "x" gets none.
  std::u16string answer;
  const Expansion result = Expand(text, [&answer](const MacroSite& site) {
    if (!site.params.empty() && site.params.back() == u'x') return Answer{std::nullopt, u"none"};
    answer = std::u16string(site.params.size() % 3, u'#') + u"%extrn(";
    return Answer{answer, {}};
  });
  std::u16string back;
  std::size_t from = 0;
  for (const ExpandedMacro& macro : result.expanded) {
    Require(macro.outBegin >= from && macro.outEnd <= result.text.size(), "answers in order");
    back.append(result.text, from, macro.outBegin - from);
    back.append(text, macro.site.begin, macro.site.end - macro.site.begin);
    from = macro.outEnd;
  }
  back.append(result.text, from, std::u16string::npos);
  Require(back == text, "the expansion with its answers put back is the template");
  return 0;
}
