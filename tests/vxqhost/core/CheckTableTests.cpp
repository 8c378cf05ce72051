// The rows of check's table: the mark, the name's column, the reasons.
#include <gtest/gtest.h>

#include "vxqhost/core/CheckTable.h"

namespace vxq::host {
namespace {

TEST(CheckTable, RowsLineUpUnderTheirColumns) {
  const struct {
    RuleMark mark;
    std::u16string name, text;
    std::vector<std::u16string> reasons;
    std::u16string rows;
  } cases[] = {
      {RuleMark::kKept,
       u"exports",
       u"exports the five",
       {},
       u"  ok    exports  exports the five\n"},
      {RuleMark::kNotTried, u"menu", u"not tried", {}, u"  --    menu     not tried\n"},
      // A name as wide as the column, or wider, keeps one space after it.
      {RuleMark::kKept, u"ninechars", u"x", {}, u"  ok    ninechars x\n"},
      {RuleMark::kKept, u"tenletters", u"x", {}, u"  ok    tenletters x\n"},
      {RuleMark::kFailed,
       u"texts",
       u"NUL-terminated",
       {u"Name: no NUL", u"Author: no NUL"},
       u"  FAIL  texts    NUL-terminated\n"
       u"          - Name: no NUL\n"
       u"          - Author: no NUL\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RuleRows(c.mark, c.name, c.text, c.reasons), c.rows) << c.name.size();
}

}  // namespace
}  // namespace vxq::host
