// Texts that look like a macro and are none, and the nearest spelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Expansion.h"
#include "host/core/Messages.h"
#include "host/core/NearMiss.h"
#include "host/core/Nearest.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

// Gives a miss as "KIND LINE:COLUMN [BEGIN,END)": line and column count from 1, the offsets from
// 0, and END is one past the last character. In "a %Extrn (x" the miss starts at offset 2, so it
// reads "case 1:3 [2,11)".
std::string Describe(const NearMiss& miss) {
  const char* kind = miss.kind == NearMissKind::kKeywordCase       ? "case"
                     : miss.kind == NearMissKind::kKeywordSpelling ? "spelling"
                                                                   : "space";
  return std::string(kind) + " " + std::to_string(miss.line) + ":" + std::to_string(miss.column) +
         " [" + std::to_string(miss.begin) + "," + std::to_string(miss.end) + ")";
}

TEST(NearMiss, FindsTheKeywordMisspeltMiscasedOrSpacedAndNothingElse) {
  struct Row {
    const char16_t* text;
    std::vector<std::string> misses;
  } rows[] = {
      {u"%extrn(aevum, 1#days)", {}},
      {u"%EXTRN(aevum, 1#days) x", {"case 1:1 [0,21)"}},
      {u"a %Extrn (x", {"case 1:3 [2,11)"}},
      {u"%extern(x) %extr(y) %exrtn(z)",
       {"spelling 1:1 [0,10)", "spelling 1:12 [11,19)", "spelling 1:21 [20,29)"}},
      {u"%extrn (x)\n%extrn\t(y)", {"space 1:1 [0,10)", "space 2:1 [11,21)"}},
      // Plain text with "%": other words, no "(", words far from the keyword
      // (three edits, as "eaaan", are too far).
      {u"50% (of it), %d(x), %extrn, %external(x), %ex(y), %(z), %eaaan(w)", {}},
      // The reach ends at the line's end when no ")" comes.
      {u"%EXTRN(aevum\nnext)", {"case 1:1 [0,12)"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> got;
    for (const NearMiss& miss : FindNearMisses(row.text)) got.push_back(Describe(miss));
    EXPECT_EQ(got, row.misses) << EncodeUtf8(row.text);
  }
}

TEST(NearMiss, ExpansionReportsThemInOrderButNotInsideAMacrosParameters) {
  SetLanguage(Language::kEnglish);
  const std::u16string text = u"%EXTRN(a, 1) %extrn(echo, %EXTRN(b)) %extrn (c, 2)";
  const Expansion expansion = Expand(text, [](const MacroSite&) { return Answer{u"[x]", {}}; });
  EXPECT_EQ(expansion.text, u"%EXTRN(a, 1) [x] %extrn (c, 2)");
  ASSERT_EQ(expansion.unexpanded.size(), 2u);
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<arg>", text, expansion.unexpanded[0])),
            "<arg>:1:1: %EXTRN(a, 1) is not a macro: the keyword is written in lower case, "
            "%extrn(");
  EXPECT_EQ(EncodeUtf8(DescribeUnexpanded(u"<arg>", text, expansion.unexpanded[1])),
            "<arg>:1:38: %extrn (c, 2) is not a macro: no space goes between %extrn and "
            "\"(\"; write %extrn(");
}

// Two edits are a slip ("abys" for "days"), three are not ("abcs").
TEST(Nearest, NamesASlipOfTheKeyboardAndNothingFarOff) {
  const std::u16string_view commands[] = {u"days", u"daysleft", u"left", u"leftex"};
  struct Row {
    const char16_t* word;
    std::optional<std::size_t> nearest;
  } rows[] = {
      {u"dayleft", 1},
      {u"dasy", 0},
      {u"lefttex", 3},
      {u"DAYSLEFT", std::nullopt},
      {u"lft", 2},
      {u"x", std::nullopt},
      {u"weeks", std::nullopt},
      {u"abys", 0},
      {u"abcs", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Nearest(row.word, commands), row.nearest) << EncodeUtf8(row.word);
  EXPECT_EQ(EditDistance(u"exrtn", u"extrn"), 1u);  // a swap is one edit
}

}  // namespace
}  // namespace vxq::host
