// The day words as a reader sees them: the module's Windows-1251 bytes are
// compared with the words written out in plain Russian, converted to
// Windows-1251 by the C library's iconv, so a slip in the byte escapes (two
// letters swapped, say) cannot pass for the right word.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "CommProc/CommProc.h"

namespace vxq {
namespace {

std::string ToWindows1251(std::string_view utf8) {
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP1251";
    return {};
  }
  std::string in(utf8), out(utf8.size(), '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(result, static_cast<std::size_t>(-1)) << utf8;
  out.resize(out.size() - outLeft);
  return out;
}

TEST(DayWordSpelling, MatchesTheRussianWords) {
  EXPECT_EQ(kDayWordOne, ToWindows1251("день"));
  EXPECT_EQ(kDayWordFew, ToWindows1251("дня"));
  EXPECT_EQ(kDayWordMany, ToWindows1251("дней"));
  EXPECT_EQ(DayWord(1), ToWindows1251("день"));
  EXPECT_EQ(DayWord(3), ToWindows1251("дня"));
  EXPECT_EQ(DayWord(8749), ToWindows1251("дней"));
}

}  // namespace
}  // namespace vxq
