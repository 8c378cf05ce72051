// Where the host says its output ends when a run ends part way: lines
// and characters counted over the pieces as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Utf8.h"
#include "vxqhost/core/CallReport.h"

namespace vxq::host {
namespace {

TEST(OutputTally, SaysWhereTheOutputStops) {
  const std::pair<std::vector<std::u16string>, const char*> cases[] = {
      {{u"a\n"}, "after its line 1"},
      {{u"a\nb\n", u"\n"}, "after its line 3"},
      {{u"a\nbc"}, "in its line 2 after 2 characters"},
      {{u"a\nb", u"c", u"d"}, "in its line 2 after 3 characters"},
      // A pair split over two writes is one character; "Я" is one too.
      {{u"\n\u042F\xD83D", u"\xDE00"}, "in its line 2 after 2 characters"},
      {{u"x\r\n"}, "after its line 1"},
  };
  for (const auto& [pieces, where] : cases) {
    OutputTally tally;
    for (const std::u16string& piece : pieces) tally.Add(piece);
    EXPECT_FALSE(tally.empty());
    EXPECT_EQ(EncodeUtf8(tally.StopsMessage()),
              std::string("the output ends ") + where + "; the run stopped there");
  }
  EXPECT_TRUE(OutputTally().empty());
}

}  // namespace
}  // namespace vxq::host
