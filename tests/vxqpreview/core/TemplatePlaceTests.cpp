// The place a finding names (line and column in characters, as vxqhost
// counts them) selected in the template as the edit control holds it.
#include <gtest/gtest.h>

#include "vxqpreview/core/TemplatePlace.h"

namespace vxq::preview {
namespace {

TEST(TemplatePlace, LinesColumnsAndSurrogatePairsAsVxqhostCountsThem) {
  // "😀" is a pair of units and one character; line ends of each kind.
  const std::u16string text = u"ab %x(1)\r\n\U0001F600 %y(2)\n\r%z(3)\rq\U0001F600%w(4)";
  const struct {
    std::int64_t line, column;
    std::u16string_view macro;
    std::size_t begin, end;
  } rows[] = {
      {1, 1, u"ab", 0, 2},
      {1, 4, u"%x(1)", 3, 8},
      {2, 3, u"%y(2)", 13, 18},       // after the pair: column 3 is unit 3 of the line
      {2, 1, u"\U0001F600", 10, 12},  // a one-character macro takes both units
      {3, 1, u"", 19, 19},            // the empty line between "\n" and "\r"
      {4, 1, u"%z(3)", 20, 25},
      {5, 3, u"%w(4)", 29, 34},
      {1, 4, u"%x(1) and more", 3, 8},  // never past the end of the line
      {1, 9, u")", 8, 8},               // just past the last character: the line's end
  };
  for (const auto& row : rows) {
    const auto place = PlaceOf(text, row.line, row.column, row.macro);
    ASSERT_TRUE(place) << row.line << ":" << row.column;
    EXPECT_EQ(place->begin, row.begin) << row.line << ":" << row.column;
    EXPECT_EQ(place->end, row.end) << row.line << ":" << row.column;
  }
}

TEST(TemplatePlace, NoPlaceThatTheTextDoesNotHave) {
  const std::u16string text = u"ab\ncd";
  EXPECT_FALSE(PlaceOf(text, 0, 1, u"x"));
  EXPECT_FALSE(PlaceOf(text, 1, 0, u"x"));
  EXPECT_FALSE(PlaceOf(text, 3, 1, u"x"));
  EXPECT_FALSE(PlaceOf(text, 1, 4, u"x"));
  EXPECT_FALSE(PlaceOf(text, -1, -1, u"x"));
  EXPECT_TRUE(PlaceOf(text, 2, 3, u"x"));  // the end of the text
  EXPECT_FALSE(PlaceOf(u"", 2, 1, u""));
  EXPECT_TRUE(PlaceOf(u"", 1, 1, u""));
  // A line ended at the text's end has one more, empty, line after it.
  EXPECT_TRUE(PlaceOf(u"ab\n", 2, 1, u""));
}

}  // namespace
}  // namespace vxq::preview
