// The command lines of the runs, and the texts the window makes of a
// template file and of the date form.
#include <gtest/gtest.h>

#include "host/core/Messages.h"
#include "vxqhost/core/Moment.h"
#include "vxqpreview/core/HostCommand.h"
#include "vxqpreview/core/WindowTexts.h"

namespace vxq::preview {
namespace {

TEST(HostCommand, QuotesAnArgumentSoThatTheRuntimeReadsItBack) {
  const struct {
    std::u16string_view argument, quoted;
  } rows[] = {
      {u"expand", u"expand"},
      {u"C:\\plug-ins", u"C:\\plug-ins"},  // backslashes alone stay
      {u"", u"\"\""},
      {u"C:\\\u041c\u043e\u0438 x", u"\"C:\\\u041c\u043e\u0438 x\""},  // C:\Мои x
      {u"C:\\dir with space\\", u"\"C:\\dir with space\\\\\""},        // before the closing quote
      {u"a\"b", u"\"a\\\"b\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},  // a\"b: the backslash doubled, the quote escaped
      {u"a\\\\b c", u"\"a\\\\b c\""},  // not before a quote: as they are
      {u"tab\there", u"\"tab\there\""},
      {u"2007-08-02 12:00", u"\"2007-08-02 12:00\""},
  };
  for (const auto& row : rows) EXPECT_EQ(QuoteArgument(row.argument), row.quoted);
  EXPECT_EQ(CommandLine(u"C:\\Program Files\\vxq\\vxqhost.exe", {u"plugins", u"--json"}),
            u"\"C:\\Program Files\\vxq\\vxqhost.exe\" plugins --json");
}

TEST(HostCommand, TheRunsGetTheSettingsTheWindowHas) {
  HostSettings all{u"D:\\m", u"en-US", u"2007-08-02 12:00", u"5"};
  using Args = std::vector<std::u16string>;
  EXPECT_EQ(ExpandArguments(all, u""),
            (Args{u"expand", u"--json", u"--plugins", u"D:\\m", u"--locale", u"en-US", u"--at",
                  u"2007-08-02 12:00", u"--timeout", u"5", u"-"}));
  EXPECT_EQ(ExpandArguments(all, u"C:\\t.txt"),
            (Args{u"expand", u"--json", u"--plugins", u"D:\\m", u"--locale", u"en-US", u"--at",
                  u"2007-08-02 12:00", u"--timeout", u"5", u"-f", u"C:\\t.txt"}));
  EXPECT_EQ(PluginsArguments(all), (Args{u"plugins", u"--json", u"--plugins", u"D:\\m", u"--locale",
                                         u"en-US", u"--timeout", u"5"}));
  EXPECT_EQ(MenuArguments(all, u"D:\\m\\vxqaevum.vxq"),
            (Args{u"menu", u"--json", u"--locale", u"en-US", u"--at", u"2007-08-02 12:00",
                  u"--timeout", u"5", u"D:\\m\\vxqaevum.vxq"}));
  // The user's locale, the clock, vxqhost's own limit: no option at all.
  const HostSettings plain{u"D:\\m", u"", u"", u""};
  EXPECT_EQ(ExpandArguments(plain, u""),
            (Args{u"expand", u"--json", u"--plugins", u"D:\\m", u"-"}));
  EXPECT_EQ(MenuArguments(plain, u"x.vxq"), (Args{u"menu", u"--json", u"x.vxq"}));
}

TEST(WindowTexts, ATemplateFileInTheEncodingsVxqhostReads) {
  const struct {
    std::string bytes;
    std::optional<std::u16string> text;
  } rows[] = {
      {"plain", u"plain"},
      {"\xEF\xBB\xBF\xD0\xB4\xD0\xBD", u"\u0434\u043d"},          // UTF-8 with a mark: dropped
      {"\xD0\xB4\r\n", u"\u0434\r\n"},                            // UTF-8 without one
      {std::string("\xFF\xFE\x34\x04\x0A\x00", 6), u"\u0434\n"},  // UTF-16 LE
      {std::string("\xFE\xFF\x04\x34\xD8\x3D\xDE\x00", 8), u"\u0434\U0001F600"},  // UTF-16 BE
      {"", u""},
      {"\xE4\xED\xE5\xE9", std::nullopt},              // «дней» in code page 1251
      {std::string("\xFF\xFE\x34", 3), std::nullopt},  // half a unit
  };
  for (const auto& row : rows) EXPECT_EQ(DecodeTemplateFile(row.bytes), row.text) << row.bytes;
}

TEST(WindowTexts, TheMomentOfThePickerAsVxqhostReadsIt) {
  EXPECT_EQ(MomentArgument(2007, 8, 2, 12, 0), u"2007-08-02 12:00");
  EXPECT_EQ(MomentArgument(1601, 1, 1, 0, 0), u"1601-01-01 00:00");
  EXPECT_EQ(MomentArgument(9999, 12, 31, 23, 59), u"9999-12-31 23:59");
  // Read back by vxqhost's own reader of --at, field for field.
  const auto moment = host::ParseMoment(MomentArgument(2024, 2, 29, 7, 5));
  ASSERT_TRUE(moment);
  EXPECT_EQ(moment->year, 2024);
  EXPECT_EQ(moment->month, 2);
  EXPECT_EQ(moment->day, 29);
  EXPECT_EQ(moment->hour, 7);
  EXPECT_EQ(moment->minute, 5);
}

TEST(WindowTexts, LineEndsAsTheEditControlShowsThem) {
  EXPECT_EQ(WithWindowsLineEnds(u"a\nb\r\nc\rd\n\n"), u"a\r\nb\r\nc\r\nd\r\n\r\n");
  EXPECT_EQ(WithWindowsLineEnds(u"\r"), u"\r\n");
  EXPECT_EQ(WithWindowsLineEnds(u"none"), u"none");
}

TEST(WindowTexts, TheDateFormInWordsInEitherLanguage) {
  host::SetLanguage(host::Language::kRussian);
  // «dd.MM.yyyy, разделитель «.»»
  EXPECT_EQ(DateFormInWords(u"dd.MM.yyyy", u"."),
            u"dd.MM.yyyy, \u0440\u0430\u0437\u0434\u0435\u043b\u0438\u0442\u0435\u043b\u044c "
            u"\u00ab.\u00bb");
  host::SetLanguage(host::Language::kEnglish);
  EXPECT_EQ(DateFormInWords(u"M/d/yyyy", u"/"), u"M/d/yyyy, separator \"/\"");
}

}  // namespace
}  // namespace vxq::preview
