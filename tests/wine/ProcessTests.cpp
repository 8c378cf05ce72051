// VXQ_Process through the real module: the four commands, the reading of
// dates by locale, the whole-day rule and every way a request is refused.
// The process runs with the ANSI code page 1251; the answers under other
// code pages are in CodePageTests.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FixedClock.h"

#include "PluginHarness.h"
#include "RussianTexts.h"

namespace vxqtest {
namespace {

const LCID kRussian = MAKELCID(0x0419, SORT_DEFAULT);
const LCID kEnglishUS = MAKELCID(0x0409, SORT_DEFAULT);

struct Case {
  const wchar_t* params;
  SYSTEMTIME now;
  const wchar_t* expected;  // null: the plug-in answers VXQ_FAILED
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"';
  for (const wchar_t* p = c.params; p && *p; ++p) *os << (*p < 128 ? static_cast<char>(*p) : '?');
  *os << "\" at " << c.now.wYear << '-' << c.now.wMonth << '-' << c.now.wDay << ' ' << c.now.wHour
      << ':' << c.now.wMinute;
}

void ExpectAnswers(const LoadedPlugin& loaded, const Case& c) {
  const std::optional<std::wstring> answer = Ask(loaded, c.params, c.now);
  if (c.expected == nullptr) {
    EXPECT_FALSE(answer.has_value()) << testing::PrintToString(c) << " answered";
  } else {
    ASSERT_TRUE(answer.has_value()) << testing::PrintToString(c) << " refused";
    EXPECT_EQ(*answer, c.expected) << testing::PrintToString(c);
  }
}

class RussianLocale : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { plugin_ = LoadPlugin(kRussian); }
  static void TearDownTestSuite() { Unload(plugin_); }
  static LoadedPlugin plugin_;
};
LoadedPlugin RussianLocale::plugin_;

TEST_P(RussianLocale, Answers) { ExpectAnswers(plugin_, GetParam()); }

const SYSTEMTIME kSampleDay = At(2007, 8, 2);

// dd.MM.yyyy with a full stop, the sample day 2 August 2007 at noon.
INSTANTIATE_TEST_SUITE_P(
    Commands, RussianLocale,
    testing::Values(Case{L"19.08.1983#days", kSampleDay, L"8749" MANY},
                    Case{L" 19.08.1983#days", kSampleDay, L"8749" MANY},
                    Case{L"19.08.1983#DAYS", kSampleDay, L"8749" MANY},
                    Case{L"19 . 08 . 1983 # Days", kSampleDay, L"8749" MANY},
                    Case{L"19.08.1983#days#anything#else", kSampleDay, L"8749" MANY},
                    Case{L"19.08.1983#daysleft", At(2007, 7, 8, 0, 0, 0, 0), L"42" FEW},
                    Case{L"19.08.1983#daysleft", At(2007, 7, 8, 14), L"41" ONE},
                    Case{L"19.08.1983#daysleft", At(2007, 8, 18, 23, 59), L"0" MANY},
                    Case{L"19.08.1983#daysleft", At(2007, 8, 19, 10), L"0" MANY},
                    Case{L"19.08.1983#daysleft", At(2007, 8, 20, 10), L"364" FEW},
                    Case{L"12.08.2007#left", kSampleDay, L"9"},
                    Case{L"12.08.2007#leftex", kSampleDay, L"9" MANY},
                    Case{L"12.08.2007#leftex", At(2007, 8, 2, 0, 0, 0, 0), L"10" MANY},
                    Case{L"03.08.2007#left", kSampleDay, L"0"},
                    Case{L"02.08.2007#left", kSampleDay, L"0"},
                    Case{L"19.08.1983#left", kSampleDay, L"0"},
                    Case{L"19.08.1983#leftex", kSampleDay, L"0" MANY},
                    Case{L"19.08.2010#days", kSampleDay, L"0" MANY},
                    Case{L"02.08.2007#days", kSampleDay, L"0" MANY},
                    Case{L"01.08.2007#days", At(2007, 8, 2, 0, 0, 0, 1), L"1" ONE},
                    Case{L"01.01.0001#days", kSampleDay, L"732889" MANY},
                    Case{L"31.12.9999#left", kSampleDay, L"2919168"}));

// 29 February: its anniversary exists only from 1 March of the year before
// a leap year up to that 29 February.
INSTANTIATE_TEST_SUITE_P(LeapDay, RussianLocale,
                         testing::Values(Case{L"29.02.1984#daysleft", At(2007, 1, 1), nullptr},
                                         Case{L"29.02.1984#daysleft", At(2007, 2, 28, 23, 59),
                                              nullptr},
                                         Case{L"29.02.1984#daysleft", At(2007, 3, 1), L"364" FEW},
                                         Case{L"29.02.1984#daysleft", At(2008, 1, 1), L"58" MANY},
                                         Case{L"29.02.1984#daysleft", At(2008, 2, 29), L"0" MANY},
                                         Case{L"29.02.1984#daysleft", At(2008, 3, 1), nullptr},
                                         Case{L"29.02.1984#daysleft", At(2011, 2, 28), nullptr},
                                         Case{L"29.02.1984#days", At(2007, 1, 1), L"8342" FEW},
                                         Case{L"19.08.1983#daysleft", At(9999, 8, 20),
                                              nullptr},  // would be in the year 10000
                                         Case{L"19.08.1983#daysleft", At(9999, 8, 19), L"0" MANY}));

// The reader: two numbers, trailing separators, digits and years as written.
INSTANTIATE_TEST_SUITE_P(
    Reading, RussianLocale,
    testing::Values(Case{L"19.08#leftex", kSampleDay, L"16" MANY},  // 19 August of the current year
                    Case{L"19.08.#days", kSampleDay, nullptr},
                    Case{L"19.08.1983.#days", kSampleDay, L"8749" MANY},
                    Case{L"19.08.1983..#days", kSampleDay, nullptr},
                    Case{L"19.08.83#days", kSampleDay, L"8749" MANY},
                    Case{L"19.08.083#days", kSampleDay, L"702709" MANY},  // the year 83
                    Case{L"19.08.01983#days", kSampleDay, L"8749" MANY},
                    Case{L"019.008.1983#days", kSampleDay, L"8749" MANY},
                    Case{L"19.08.19831#days", kSampleDay, nullptr},
                    Case{L"19.08.0000#days", kSampleDay, nullptr},
                    Case{L"19.08.00#days", kSampleDay, L"2539" MANY},      // the year 2000
                    Case{L"01.01.83#days", At(2033, 1, 1), L"18263" FEW},  // 1983 within the window
                    Case{L"01.01.83#days", At(2034, 1, 1), L"0" MANY},     // now 2083, after today
                    Case{L"31.02.2000#days", kSampleDay, nullptr},
                    Case{L"29.02.1900#days", kSampleDay, nullptr},
                    Case{L"29.02.2000#days", kSampleDay, L"2711" MANY},
                    Case{L"00.08.1983#days", kSampleDay, nullptr},
                    Case{L"19.13.1983#days", kSampleDay, nullptr}));

// Everything that must be refused.
INSTANTIATE_TEST_SUITE_P(
    Refused, RussianLocale,
    testing::Values(
        Case{L"19.08.1983", kSampleDay, nullptr}, Case{L"19.08.1983#", kSampleDay, nullptr},
        Case{L"19.08.1983#day", kSampleDay, nullptr},
        Case{L"19.08.1983#dayss", kSampleDay, nullptr},
        Case{L"19.08.1983##days", kSampleDay, nullptr}, Case{L"#days", kSampleDay, nullptr},
        Case{L"", kSampleDay, nullptr}, Case{L"\t19.08.1983#days", kSampleDay, nullptr},
        Case{L"19.08.1983\t#days", kSampleDay, nullptr},
        Case{L"19.08.1983#\tdays", kSampleDay, nullptr},
        Case{L"19.08.1983\u00a0#days", kSampleDay, nullptr},  // no-break space is not a space
        Case{L"19-08-1983#days", kSampleDay, nullptr},
        Case{L"19/08/1983#days", kSampleDay, nullptr},
        Case{L"19.08.1983x#days", kSampleDay, nullptr},
        Case{L"\u0661\u0669.08.1983#days", kSampleDay, nullptr},  // Arabic-Indic digits
        Case{L"19.08.1983#\u2603", kSampleDay, nullptr}));

// The word agrees with the number: 11 to 14 of every hundred take "дней".
// Exactly at midnight "leftex" counts whole calendar days.
INSTANTIATE_TEST_SUITE_P(
    DayWords, RussianLocale,
    testing::Values(Case{L"02.01.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"1" ONE},
                    Case{L"12.01.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"11" MANY},
                    Case{L"15.01.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"14" MANY},
                    Case{L"22.01.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"21" ONE},
                    Case{L"23.01.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"22" FEW},
                    Case{L"12.04.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"101" ONE},
                    Case{L"15.04.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"104" FEW},
                    Case{L"22.04.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"111" MANY},
                    Case{L"23.04.2007#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"112" MANY},
                    Case{L"28.09.2009#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"1001" ONE},
                    Case{L"08.10.2009#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"1011" MANY},
                    Case{L"06.07.2012#leftex", At(2007, 1, 1, 0, 0, 0, 0), L"2013" MANY}));

class ProcessRecord : public testing::Test {
 protected:
  void SetUp() override { plugin_ = LoadPlugin(kRussian); }
  void TearDown() override { Unload(plugin_); }
  LoadedPlugin plugin_;
};

TEST_F(ProcessRecord, WrongSizeOrNullRecordIsRefusedUntouched) {
  const auto* params = reinterpret_cast<const VXQ_WideChar*>(L"19.08.1983#days");
  for (int32_t size : {0, 4, 7, 9, 12, 24, -8}) {
    VXQ_ProcessData data{size, reinterpret_cast<VXQ_WideChar*>(0x1234)};
    EXPECT_EQ(plugin_.plugin.Process(params, nullptr, &data), VXQ_FAILED) << size;
    EXPECT_EQ(data.Size, size);
    EXPECT_EQ(data.OutData, reinterpret_cast<VXQ_WideChar*>(0x1234)) << size;
  }
  EXPECT_EQ(plugin_.plugin.Process(params, nullptr, nullptr), VXQ_FAILED);
  VXQ_ProcessData data{8, nullptr};
  EXPECT_EQ(plugin_.plugin.Process(nullptr, nullptr, &data), VXQ_FAILED);
  EXPECT_EQ(data.OutData, nullptr);
}

TEST_F(ProcessRecord, AnswerBlockHoldsExactUnits) {
  vxqhost::SetFixedTime(kSampleDay);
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

TEST_F(ProcessRecord, LongParametersAreReadWhole) {
  // Spaces are removed wherever they stand, however many there are, and a
  // text far beyond any buffer on the stack is converted whole.
  std::wstring params(100000, L' ');
  params += L"19.08.1983";
  params += std::wstring(100000, L' ');
  params += L"#days#";
  params += std::wstring(100000, L'x');
  EXPECT_EQ(Ask(plugin_, params.c_str(), kSampleDay), std::wstring(L"8749" MANY));
  std::wstring zeros = L"19.08." + std::wstring(300000, L'0') + L"1983#days";
  EXPECT_EQ(Ask(plugin_, zeros.c_str(), kSampleDay), std::wstring(L"8749" MANY));
}

// Locales: the settings are those of the thread that loads the module.
TEST(Locales, EnglishUsReadsMonthFirstWithSlash) {
  LoadedPlugin loaded = LoadPlugin(kEnglishUS);
  for (const Case& c : {
           Case{L"8/19/1983#days", kSampleDay, L"8749" MANY},
           Case{L"08/19/83#days", kSampleDay, L"8749" MANY},
           Case{L"8/19#leftex", kSampleDay, L"16" MANY},
           Case{L"19.08.1983#days", kSampleDay, nullptr},
           Case{L"19/08/1983#days", kSampleDay, nullptr},
       })
    ExpectAnswers(loaded, c);
  Unload(loaded);
  SetThreadLocale(kRussian);
}

TEST(Locales, SettingsAreTakenAtLoadOnly) {
  LoadedPlugin loaded = LoadPlugin(kRussian);
  SetThreadLocale(kEnglishUS);  // too late for the loaded module
  ExpectAnswers(loaded, {L"19.08.1983#days", kSampleDay, L"8749" MANY});
  ExpectAnswers(loaded, {L"8/19/1983#days", kSampleDay, nullptr});
  Unload(loaded);
  SetThreadLocale(kRussian);
}

TEST(Locales, UserOverrideHyphen) {
  ScopedLocaleOverride sep(LOCALE_SDATE, "-");
  ScopedLocaleOverride format(LOCALE_SSHORTDATE, "dd-MM-yyyy");
  LoadedPlugin loaded = LoadPlugin(kRussian);
  ExpectAnswers(loaded, {L"19-08-1983#days", kSampleDay, L"8749" MANY});
  ExpectAnswers(loaded, {L"19-08-1983-#days", kSampleDay, L"8749" MANY});
  ExpectAnswers(loaded, {L"19.08.1983#days", kSampleDay, nullptr});
  Unload(loaded);
}

TEST(Locales, TwoCharacterSeparatorFallsBackToSlash) {
  ScopedLocaleOverride sep(LOCALE_SDATE, "--");
  ScopedLocaleOverride format(LOCALE_SSHORTDATE, "dd--MM--yyyy");
  LoadedPlugin loaded = LoadPlugin(kRussian);
  ExpectAnswers(loaded, {L"19/08/1983#days", kSampleDay, L"8749" MANY});  // day first still
  ExpectAnswers(loaded, {L"19--08--1983#days", kSampleDay, nullptr});
  ExpectAnswers(loaded, {L"19-08-1983#days", kSampleDay, nullptr});
  Unload(loaded);
}

TEST(Locales, YearFirst) {
  ScopedLocaleOverride sep(LOCALE_SDATE, ".");
  ScopedLocaleOverride format(LOCALE_SSHORTDATE, "yyyy.MM.dd");
  LoadedPlugin loaded = LoadPlugin(kRussian);
  for (const Case& c : {
           Case{L"1983.08.19#days", kSampleDay, L"8749" MANY},
           Case{L"83.08.19#days", kSampleDay, L"8749" MANY},
           Case{L"08.19#leftex", kSampleDay, L"16" MANY},  // two numbers: month first
           Case{L"19.08.1983#days", kSampleDay, nullptr},
       })
    ExpectAnswers(loaded, c);
  Unload(loaded);
}

}  // namespace
}  // namespace vxqtest
