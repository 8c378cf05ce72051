// VXQ_Process through the real module: the four commands, the reading of
// dates by locale, the whole-day rule and every way a request is refused.
// The process runs with the ANSI code page 1251; the answers under other
// code pages are in CodePageTests.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/win32/FixedClock_win32.h"

#include "PluginHarness.h"
#include "RussianTexts.h"

namespace vxqtest {
namespace {

const LCID kRussian = MAKELCID(0x0419, SORT_DEFAULT);
const LCID kEnglishUS = MAKELCID(0x0409, SORT_DEFAULT);

class RussianLocale : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { plugin_ = LoadTestedPlugin(kRussian); }
  static void TearDownTestSuite() { UnloadTestedPlugin(plugin_); }
  static TestedPlugin plugin_;
};
TestedPlugin RussianLocale::plugin_;

TEST_P(RussianLocale, Answers) { ExpectAnswers(plugin_, GetParam()); }

// dd.MM.yyyy with a full stop, the sample day 2 August 2007 at noon.
INSTANTIATE_TEST_SUITE_P(
    Commands, RussianLocale,
    testing::Values(Case{L"19.08.1983#days", L"8749" MANY}, Case{L" 19.08.1983#days", L"8749" MANY},
                    Case{L"19.08.1983#DAYS", L"8749" MANY},
                    Case{L"19 . 08 . 1983 # Days", L"8749" MANY},
                    Case{L"19.08.1983#days#anything#else", L"8749" MANY},
                    Case{L"19.08.1983#daysleft", L"42" FEW, At(2007, 7, 8, 0, 0, 0, 0)},
                    Case{L"19.08.1983#daysleft", L"41" ONE, At(2007, 7, 8, 14)},
                    Case{L"19.08.1983#daysleft", L"0" MANY, At(2007, 8, 18, 23, 59)},
                    Case{L"19.08.1983#daysleft", L"0" MANY, At(2007, 8, 19, 10)},
                    Case{L"19.08.1983#daysleft", L"364" FEW, At(2007, 8, 20, 10)},
                    Case{L"12.08.2007#left", L"9"}, Case{L"12.08.2007#leftex", L"9" MANY},
                    Case{L"12.08.2007#leftex", L"10" MANY, At(2007, 8, 2, 0, 0, 0, 0)},
                    Case{L"03.08.2007#left", L"0"}, Case{L"02.08.2007#left", L"0"},
                    Case{L"19.08.1983#left", L"0"}, Case{L"19.08.1983#leftex", L"0" MANY},
                    Case{L"19.08.2010#days", L"0" MANY}, Case{L"02.08.2007#days", L"0" MANY},
                    Case{L"01.08.2007#days", L"1" ONE, At(2007, 8, 2, 0, 0, 0, 1)},
                    Case{L"01.01.0001#days", L"732889" MANY},
                    Case{L"31.12.9999#left", L"2919168"}));

// 29 February: its anniversary exists only from 1 March of the year before
// a leap year up to that 29 February.
INSTANTIATE_TEST_SUITE_P(
    LeapDay, RussianLocale,
    testing::Values(Case{L"29.02.1984#daysleft", nullptr, At(2007, 1, 1, 12)},
                    Case{L"29.02.1984#daysleft", nullptr, At(2007, 2, 28, 23, 59)},
                    Case{L"29.02.1984#daysleft", L"364" FEW, At(2007, 3, 1, 12)},
                    Case{L"29.02.1984#daysleft", L"58" MANY, At(2008, 1, 1, 12)},
                    Case{L"29.02.1984#daysleft", L"0" MANY, At(2008, 2, 29, 12)},
                    Case{L"29.02.1984#daysleft", nullptr, At(2008, 3, 1, 12)},
                    Case{L"29.02.1984#daysleft", nullptr, At(2011, 2, 28, 12)},
                    Case{L"29.02.1984#days", L"8342" FEW, At(2007, 1, 1, 12)},
                    Case{L"19.08.1983#daysleft", nullptr,
                         At(9999, 8, 20, 12)},  // would be in the year 10000
                    Case{L"19.08.1983#daysleft", L"0" MANY, At(9999, 8, 19, 12)}));

// The reader: two numbers, trailing separators, digits and years as written.
INSTANTIATE_TEST_SUITE_P(
    Reading, RussianLocale,
    testing::Values(Case{L"19.08#leftex", L"16" MANY},  // 19 August of the current year
                    Case{L"19.08.#days", nullptr}, Case{L"19.08.1983.#days", L"8749" MANY},
                    Case{L"19.08.1983..#days", nullptr}, Case{L"19.08.83#days", L"8749" MANY},
                    Case{L"19.08.083#days", L"702709" MANY},  // the year 83
                    Case{L"19.08.01983#days", L"8749" MANY},
                    Case{L"019.008.1983#days", L"8749" MANY}, Case{L"19.08.19831#days", nullptr},
                    Case{L"19.08.0000#days", nullptr},
                    Case{L"19.08.00#days", L"2539" MANY},  // the year 2000
                    Case{L"01.01.83#days", L"18263" FEW,
                         At(2033, 1, 1, 12)},  // 1983 within the window
                    Case{L"01.01.83#days", L"0" MANY, At(2034, 1, 1, 12)},  // now 2083, after today
                    Case{L"31.02.2000#days", nullptr}, Case{L"29.02.1900#days", nullptr},
                    Case{L"29.02.2000#days", L"2711" MANY}, Case{L"00.08.1983#days", nullptr},
                    Case{L"19.13.1983#days", nullptr}));

// Requests that must be refused. Units out of place (tabs, no-break spaces,
// other separators, digits of other scripts, characters the code page
// lacks) are tried unit by unit in every place of the request by
// HostileInputTests.cpp.
INSTANTIATE_TEST_SUITE_P(Refused, RussianLocale,
                         testing::Values(Case{L"19.08.1983", nullptr},
                                         Case{L"19.08.1983#", nullptr},
                                         Case{L"19.08.1983#day", nullptr},
                                         Case{L"19.08.1983#dayss", nullptr},
                                         Case{L"19.08.1983##days", nullptr},
                                         Case{L"#days", nullptr}, Case{L"", nullptr}));

// The word agrees with the number: 11 to 14 of every hundred take "дней".
// Exactly at midnight "leftex" counts whole calendar days.
constexpr SYSTEMTIME kNewYear = At(2007, 1, 1);
INSTANTIATE_TEST_SUITE_P(DayWords, RussianLocale,
                         testing::Values(Case{L"02.01.2007#leftex", L"1" ONE, kNewYear},
                                         Case{L"12.01.2007#leftex", L"11" MANY, kNewYear},
                                         Case{L"15.01.2007#leftex", L"14" MANY, kNewYear},
                                         Case{L"22.01.2007#leftex", L"21" ONE, kNewYear},
                                         Case{L"23.01.2007#leftex", L"22" FEW, kNewYear},
                                         Case{L"12.04.2007#leftex", L"101" ONE, kNewYear},
                                         Case{L"15.04.2007#leftex", L"104" FEW, kNewYear},
                                         Case{L"22.04.2007#leftex", L"111" MANY, kNewYear},
                                         Case{L"23.04.2007#leftex", L"112" MANY, kNewYear},
                                         Case{L"28.09.2009#leftex", L"1001" ONE, kNewYear},
                                         Case{L"08.10.2009#leftex", L"1011" MANY, kNewYear},
                                         Case{L"06.07.2012#leftex", L"2013" MANY, kNewYear}));

class ProcessRecord : public testing::Test {
 protected:
  void SetUp() override { plugin_ = LoadTestedPlugin(kRussian); }
  void TearDown() override { UnloadTestedPlugin(plugin_); }
  TestedPlugin plugin_;
};

TEST_F(ProcessRecord, WrongSizeOrNullRecordIsRefusedUntouched) {
  const auto* params = reinterpret_cast<const VXQ_WideChar*>(L"19.08.1983#days");
  for (int32_t size : {0, 4, 7, 9, 12, 24, -8}) {
    VXQ_ProcessData data{size, kUntouched};
    EXPECT_EQ(plugin_.plugin.Process(params, nullptr, &data), VXQ_FAILED) << size;
    EXPECT_EQ(data.Size, size);
    EXPECT_EQ(data.OutData, kUntouched) << size;
  }
  EXPECT_EQ(plugin_.plugin.Process(params, nullptr, nullptr), VXQ_FAILED);
  VXQ_ProcessData data{8, nullptr};
  EXPECT_EQ(plugin_.plugin.Process(nullptr, nullptr, &data), VXQ_FAILED);
  EXPECT_EQ(data.OutData, nullptr);
}

TEST_F(ProcessRecord, AnswerBlockHoldsExactUnits) {
  vxq::host::SetFixedTime(kSampleDay);
  VXQ_ProcessData data{8, nullptr};
  int reserved = 0;  // whatever the host passes here is ignored
  ASSERT_EQ(plugin_.plugin.Process(reinterpret_cast<const VXQ_WideChar*>(L"19.08.1983#days"),
                                   &reserved, &data),
            VXQ_OK);
  // "8749 дней": nine units, the NUL and one more zero unit, 22 bytes.
  const wchar_t expected[] = L"8749 \u0434\u043d\u0435\u0439\0";
  static_assert(sizeof expected == 22);
  EXPECT_EQ(BlockBytes(plugin_, data.OutData), 22u);
  EXPECT_EQ(std::memcmp(data.OutData, expected, 22), 0);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&data), VXQ_OK);
}

// Locales: the settings are those of the thread that loads the module,
// with the user's overrides of the date separator and the short date format.
struct LocaleCase {
  const char* name;
  LCID locale;
  const char* separator;  // null: the locale's own
  const char* shortDate;  // null: the locale's own
  std::vector<Case> cases;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class Locales : public testing::TestWithParam<LocaleCase> {
 protected:
  void TearDown() override { SetThreadLocale(kRussian); }
};

TEST_P(Locales, ReadDatesInTheirOrder) {
  const LocaleCase& c = GetParam();
  std::optional<ScopedLocaleOverride> separator, shortDate;
  if (c.separator != nullptr) separator.emplace(LOCALE_SDATE, c.separator);
  if (c.shortDate != nullptr) shortDate.emplace(LOCALE_SSHORTDATE, c.shortDate);
  TestedPlugin loaded = LoadTestedPlugin(c.locale);
  for (const Case& request : c.cases) ExpectAnswers(loaded, request);
  UnloadTestedPlugin(loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Locales,
    testing::Values(LocaleCase{"EnglishUsReadsMonthFirstWithSlash",
                               kEnglishUS,
                               nullptr,
                               nullptr,
                               {{L"8/19/1983#days", L"8749" MANY},
                                {L"08/19/83#days", L"8749" MANY},
                                {L"8/19#leftex", L"16" MANY},
                                {L"19.08.1983#days", nullptr},
                                {L"19/08/1983#days", nullptr}}},
                    LocaleCase{"UserOverrideHyphen",
                               kRussian,
                               "-",
                               "dd-MM-yyyy",
                               {{L"19-08-1983#days", L"8749" MANY},
                                {L"19-08-1983-#days", L"8749" MANY},
                                {L"19.08.1983#days", nullptr}}},
                    LocaleCase{"TwoCharacterSeparatorFallsBackToSlash",
                               kRussian,
                               "--",
                               "dd--MM--yyyy",
                               {{L"19/08/1983#days", L"8749" MANY},  // day first still
                                {L"19--08--1983#days", nullptr},
                                {L"19-08-1983#days", nullptr}}},
                    LocaleCase{"YearFirst",
                               kRussian,
                               ".",
                               "yyyy.MM.dd",
                               {{L"1983.08.19#days", L"8749" MANY},
                                {L"83.08.19#days", L"8749" MANY},
                                {L"08.19#leftex", L"16" MANY},  // two numbers: month first
                                {L"19.08.1983#days", nullptr}}}),
    [](const testing::TestParamInfo<LocaleCase>& param) { return std::string(param.param.name); });

TEST(LocaleAtLoad, LaterChangesAreNotSeen) {
  TestedPlugin loaded = LoadTestedPlugin(kRussian);
  SetThreadLocale(kEnglishUS);  // too late for the loaded module
  ExpectAnswers(loaded, {{L"19.08.1983#days", L"8749" MANY}, {L"8/19/1983#days", nullptr}});
  UnloadTestedPlugin(loaded);
  SetThreadLocale(kRussian);
}

}  // namespace
}  // namespace vxqtest
