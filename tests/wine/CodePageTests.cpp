// The plug-in's Russian texts under ANSI code pages other than 1251. The
// texts are Windows-1251 bytes inside the module and must reach the host as
// the same Cyrillic whatever the process's code page, in blocks of the same
// size, while the parameters are still read in the process's code page.
//
// The same program runs once per code page (see CMakeLists.txt): under
// 1252, 1253 and 932, which Wine takes from the process locale, and as
// codepage_tests_utf8, whose manifest asks for UTF-8 (65001). Every test
// first checks that the process really runs under the code page named in
// VXQ_EXPECTED_ACP, so that a run under the wrong one fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PluginHarness.h"
#include "RussianTexts.h"

namespace vxqtest {
namespace {

const LCID kRussian = MAKELCID(0x0419, SORT_DEFAULT);
const LCID kEnglishUS = MAKELCID(0x0409, SORT_DEFAULT);

UINT ExpectedCodePage() {
  char value[16] = {};
  const DWORD length = GetEnvironmentVariableA("VXQ_EXPECTED_ACP", value, sizeof value);
  return length > 0 && length < sizeof value ? static_cast<UINT>(std::atoi(value)) : 0;
}

class CodePage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ExpectedCodePage(), 0u) << "VXQ_EXPECTED_ACP names no code page";
    ASSERT_EQ(GetACP(), ExpectedCodePage()) << "the process runs under another ANSI code page";
  }

  // Loads the module under `locale`, checking that the thread locale took.
  TestedPlugin Load(LCID locale) {
    TestedPlugin loaded = LoadTestedPlugin(locale);
    EXPECT_EQ(GetThreadLocale(), locale);
    return loaded;
  }

  void TearDown() override { SetThreadLocale(kRussian); }
};

// The field holds exactly `expected` in a block of (n + 1) units, n counting
// the NUL: the size it has under code page 1251.
void ExpectText(const TestedPlugin& loaded, const VXQ_WideChar* field, const wchar_t* expected,
                SIZE_T blockBytes) {
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(field)), expected);
  EXPECT_EQ(BlockBytes(loaded, field), blockBytes);
}

TEST_F(CodePage, DescriptionAndMenuAreRussian) {
  TestedPlugin loaded = Load(kRussian);
  VXQ_VendorInfo info{24, nullptr, nullptr, nullptr, nullptr, 0};
  ASSERT_EQ(loaded.plugin.GetVendorInfo(&info), VXQ_OK);
  ExpectText(loaded, info.Id, L"aevum", 14);
  ExpectText(loaded, info.Name, L"Lifespan", 20);
  ExpectText(loaded, info.Author, kAuthor, (7 + 2) * 2);
  ExpectText(loaded, info.Description, kDescription, (93 + 2) * 2);
  EXPECT_EQ(loaded.plugin.FreeVendorInfo(&info), VXQ_OK);

  VXQ_MenuInfo menu{12, nullptr, nullptr};
  ASSERT_EQ(loaded.plugin.GetMenuInfo(&menu), VXQ_OK);
  ExpectText(loaded, menu.Caption, L"Lifespan", 20);
  ExpectText(loaded, menu.Text, kMenuText, 218);
  UnloadTestedPlugin(loaded);
}

// Each case is asked on the sample day, 2 August 2007 at noon. Ask checks
// that an answer's block is (length + 2) units: 22 bytes for "8749 дней",
// as under code page 1251.
TEST_F(CodePage, AnswersCarryEachDayWordUnderRussianDates) {
  TestedPlugin loaded = Load(kRussian);
  ExpectAnswers(loaded, {
                            {L"19.08.1983#days", L"8749" MANY},
                            {L"01.08.2007#days", L"1" ONE},
                            {L"31.07.2007#days", L"2" FEW},
                            {L"19.08.1983#daysleft", L"16" MANY},
                            {L"12.08.2007#leftex", L"9" MANY},
                            {L"12.08.2007#left", L"9"},
                            {L"19 . 08 . 1983 # Days", L"8749" MANY},
                            {L"8/19/1983#days", nullptr},
                        });
  UnloadTestedPlugin(loaded);
}

TEST_F(CodePage, EnglishUsDatesStillRead) {
  TestedPlugin loaded = Load(kEnglishUS);
  ExpectAnswers(loaded, {
                            {L"8/19/1983#days", L"8749" MANY},
                            {L"7/31/2007#DAYS", L"2" FEW},
                            {L"8/1#days", L"1" ONE},
                            {L"19.08.1983#days", nullptr},
                        });
  UnloadTestedPlugin(loaded);
}

}  // namespace
}  // namespace vxqtest
