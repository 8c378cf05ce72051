// Full paths made as text: every name kept as written (device names, dots
// and spaces at the end), "." and ".." resolved, each root kind.
#include <gtest/gtest.h>

#include "host/core/PathText.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

TEST(JoinFullPath, KeepsEveryNameAsWritten) {
  struct Case {
    std::u16string_view path, full;
  };
  const Case cases[] = {
      {u"nul.txt", u"Z:\\home\\u\\nul.txt"},
      {u"con", u"Z:\\home\\u\\con"},
      {u"dots... ", u"Z:\\home\\u\\dots... "},
      {u"./a/../b\\c.txt", u"Z:\\home\\u\\b\\c.txt"},
      {u"/tmp/x", u"Z:\\tmp\\x"},  // the root of the current drive
      {u"../../../..", u"Z:\\"},
      {u"C:\\Users\\\u0418\\com1.txt", u"C:\\Users\\\u0418\\com1.txt"},
      {u"C:/a//b/", u"C:\\a\\b"},
      {u"D:x", u"D:\\d\\x"},  // the current folder of drive D:
      {u"\\\\srv\\share\\a\\..\\b", u"\\\\srv\\share\\b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinFullPath(u"Z:\\home\\u", c.path, u"D:\\d"), c.full) << EncodeUtf8(c.path);
  EXPECT_EQ(JoinFullPath(u"\\\\srv\\share\\dir", u"\\x"), u"\\\\srv\\share\\x");
  EXPECT_EQ(JoinFullPath(u"\\\\srv\\share\\dir", u"y"), u"\\\\srv\\share\\dir\\y");
}

TEST(LongForm, MarksLocalAndSharedPaths) {
  EXPECT_EQ(LongForm(u"C:\\a\\nul.txt"), u"\\\\?\\C:\\a\\nul.txt");
  EXPECT_EQ(LongForm(u"\\\\srv\\share\\x"), u"\\\\?\\UNC\\srv\\share\\x");
  EXPECT_EQ(LongForm(u"\\\\?\\C:\\x"), u"\\\\?\\C:\\x");
}

TEST(DescriptorNamed, TellsStandardInputFromOtherDescriptorsAndPaths) {
  const struct {
    std::u16string_view path;
    Descriptor named;
  } cases[] = {
      {u"/dev/stdin", Descriptor::kStandardInput},
      {u"/dev/fd/0", Descriptor::kStandardInput},
      {u"/proc/self/fd/0", Descriptor::kStandardInput},
      {u"/dev/fd/3", Descriptor::kOther},
      {u"/proc/self/fd/10", Descriptor::kOther},
      {u"/dev/fd/00", Descriptor::kOther},  // not the name standard input has
      {u"/dev/stdout", Descriptor::kNone},
      {u"C:\\dev\\fd\\0", Descriptor::kNone},
      {u"шаблон.txt", Descriptor::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptorNamed(c.path), c.named) << EncodeUtf8(c.path);
}

}  // namespace
}  // namespace vxq::host
