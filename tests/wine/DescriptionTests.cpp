// The description of the plug-in: VXQ_GetVendorInfo, VXQ_FreeVendorInfo and
// VXQ_GetMenuInfo through the real module, under the ANSI code page 1251.
// Every text is compared unit by unit; the Cyrillic ones are written as \u
// escapes with the text beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PluginHarness.h"
#include "RussianTexts.h"

namespace vxqtest {
namespace {

class Description : public testing::Test {
 protected:
  void SetUp() override { plugin_ = LoadTestedPlugin(); }
  void TearDown() override { UnloadTestedPlugin(plugin_); }

  // The field holds exactly `expected` in a block of (n + 1) units.
  void ExpectText(const VXQ_WideChar* field, const wchar_t* expected, const char* what) {
    ASSERT_NE(field, nullptr) << what;
    ASSERT_NE(field, kUntouched) << what << " not written";
    const auto* units = reinterpret_cast<const wchar_t*>(field);
    EXPECT_EQ(std::wstring(units), expected) << what;
    const SIZE_T n = std::wstring(expected).size() + 1;  // with the NUL
    EXPECT_EQ(BlockBytes(plugin_, field), (n + 1) * sizeof(wchar_t)) << what;
    EXPECT_EQ(units[n], L'\0') << what;
  }

  TestedPlugin plugin_;
};

TEST_F(Description, MaskChoosesTheTextsAndNullsTheRest) {
  struct MaskCase {
    uint32_t mask;
    bool id, name, author, description;
  };
  for (const MaskCase& c :
       {MaskCase{0, true, true, true, true}, MaskCase{15, true, true, true, true},
        MaskCase{1, true, false, false, false}, MaskCase{2, false, true, false, false},
        MaskCase{4, false, false, true, false}, MaskCase{1 | 8, true, false, false, true},
        MaskCase{16, false, false, false, false},
        MaskCase{0xFFFFFFF2u, false, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "Mask " << c.mask);
    const HeapUse before = BusyBlocks(plugin_.heap);
    VXQ_VendorInfo info{24, kUntouched, kUntouched, kUntouched, kUntouched, c.mask};
    ASSERT_EQ(plugin_.plugin.GetVendorInfo(&info), VXQ_OK);
    EXPECT_EQ(info.Size, 24);
    EXPECT_EQ(info.Mask, c.mask);
    if (c.id)
      ExpectText(info.Id, L"aevum", "Id");
    else
      EXPECT_EQ(info.Id, nullptr);
    if (c.name)
      ExpectText(info.Name, L"Lifespan", "Name");
    else
      EXPECT_EQ(info.Name, nullptr);
    if (c.author)
      ExpectText(info.Author, kAuthor, "Author");
    else
      EXPECT_EQ(info.Author, nullptr);
    if (c.description)
      ExpectText(info.Description, kDescription, "Description");
    else
      EXPECT_EQ(info.Description, nullptr);

    // The release gives back exactly what was handed out, passes over the
    // null fields, and leaves the host's record as it was.
    const VXQ_VendorInfo copy = info;
    EXPECT_EQ(plugin_.plugin.FreeVendorInfo(&info), VXQ_OK);
    EXPECT_EQ(std::memcmp(&copy, &info, sizeof info), 0);
    EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, before.blocks);
  }
}

TEST_F(Description, SampleSentenceBlockSizes) {
  VXQ_VendorInfo info{24, nullptr, nullptr, nullptr, nullptr, 0};
  ASSERT_EQ(plugin_.plugin.GetVendorInfo(&info), VXQ_OK);
  EXPECT_EQ(BlockBytes(plugin_, info.Id), 14u);    // "aevum"
  EXPECT_EQ(BlockBytes(plugin_, info.Name), 20u);  // "Lifespan"
  plugin_.plugin.FreeVendorInfo(&info);
}

TEST_F(Description, WrongSizesAreRefusedUntouched) {
  for (int32_t size : {0, 23, 25, 12, 8, -24}) {
    VXQ_VendorInfo info{size, kUntouched, kUntouched, kUntouched, kUntouched, 0};
    EXPECT_EQ(plugin_.plugin.GetVendorInfo(&info), VXQ_FAILED) << size;
    const VXQ_VendorInfo expected{size, kUntouched, kUntouched, kUntouched, kUntouched, 0};
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0) << size;
  }
  for (int32_t size : {0, 11, 13, 24, 8}) {
    VXQ_MenuInfo menu{size, kUntouched, kUntouched};
    EXPECT_EQ(plugin_.plugin.GetMenuInfo(&menu), VXQ_FAILED) << size;
    EXPECT_EQ(menu.Caption, kUntouched);
    EXPECT_EQ(menu.Text, kUntouched);
  }
}

TEST_F(Description, NullRecordsTouchNothing) {
  EXPECT_EQ(plugin_.plugin.GetVendorInfo(nullptr), VXQ_FAILED);
  EXPECT_EQ(plugin_.plugin.FreeVendorInfo(nullptr), VXQ_OK);
  EXPECT_EQ(plugin_.plugin.GetMenuInfo(nullptr), VXQ_FAILED);
}

TEST_F(Description, ReleaseIgnoresWhatIsNotItsOwn) {
  // A host's own pointers, and texts already given back, are passed over.
  wchar_t hostText[] = L"host";
  void* processBlock = HeapAlloc(GetProcessHeap(), 0, 16);
  VXQ_VendorInfo info{24, nullptr, nullptr, nullptr, nullptr, 1};
  ASSERT_EQ(plugin_.plugin.GetVendorInfo(&info), VXQ_OK);
  info.Name = reinterpret_cast<VXQ_WideChar*>(hostText);
  info.Author = static_cast<VXQ_WideChar*>(processBlock);
  EXPECT_EQ(plugin_.plugin.FreeVendorInfo(&info), VXQ_OK);
  EXPECT_FALSE(HeapValidate(plugin_.heap, 0, info.Id)) << "Id was not released";
  EXPECT_EQ(plugin_.plugin.FreeVendorInfo(&info), VXQ_OK);  // the same record again
  EXPECT_STREQ(hostText, L"host");
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, processBlock));
}

TEST_F(Description, MenuOffersTheSampleTemplate) {
  VXQ_MenuInfo menu{12, kUntouched, kUntouched};
  ASSERT_EQ(plugin_.plugin.GetMenuInfo(&menu), VXQ_OK);
  ExpectText(menu.Caption, L"Lifespan", "Caption");
  ExpectText(menu.Text, kMenuText, "Text");
  EXPECT_EQ(BlockBytes(plugin_, menu.Text), 218u);
}

}  // namespace
}  // namespace vxqtest
