// The message table: every key in both languages, with the same places for
// its words, and every key used by the program; and how a message is said.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

// The places of a text, "{N}" and the plural "{N|...}" alike.
std::set<char16_t> Places(std::u16string_view text) {
  std::set<char16_t> places;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == u'{' && (text[i + 2] == u'}' || text[i + 2] == u'|')) places.insert(text[i + 1]);
  return places;
}

// The forms of each plural place: two in English, three in Russian.
std::vector<std::size_t> PluralForms(std::u16string_view text) {
  std::vector<std::size_t> forms;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != u'{' || text[i + 2] != u'|') continue;
    const std::size_t close = text.find(u'}', i);
    forms.push_back(static_cast<std::size_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                   text.begin() + static_cast<std::ptrdiff_t>(close), u'|')));
  }
  return forms;
}

// The program's sources, every file but the table itself, as one text.
std::string Sources() {
  std::string all;
  for (const char* dir : {"tools/host", "tools/aevum", "tools/vxqhost", "tools/vxqpreview"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(VXQ_SOURCE_DIR) / dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (name == "MessageTable.inc" || name == "Messages.cpp" || name == "Messages.h") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      all += text.str();
    }
  }
  return all;
}

TEST(Messages, EveryKeyInBothLanguagesWithTheSamePlacesAndUsed) {
  const std::string sources = Sources();
  ASSERT_FALSE(sources.empty());
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const Msg key = static_cast<Msg>(i);
    const std::string name(MessageName(key));
    const std::u16string_view english = MessageText(key, Language::kEnglish);
    const std::u16string_view russian = MessageText(key, Language::kRussian);
    EXPECT_FALSE(english.empty()) << name;
    EXPECT_FALSE(russian.empty()) << name;
    // Only a text of places and marks, no word, may read the same in both.
    bool words = false;
    for (std::size_t c = 0; c < english.size(); ++c)
      words = words || ((english[c] | 0x20) >= u'a' && (english[c] | 0x20) <= u'z');
    if (words) {
      EXPECT_NE(english, russian) << name << " is not translated";
    }
    EXPECT_EQ(Places(english), Places(russian)) << name;
    for (const std::size_t n : PluralForms(english)) EXPECT_EQ(n, 2u) << name << ": one|other";
    for (const std::size_t n : PluralForms(russian)) EXPECT_EQ(n, 3u) << name << ": one|few|many";
    // Russian texts are Cyrillic where they have words; the English ASCII
    // but for the dash and quotes of the Russian.
    EXPECT_EQ(english.find_first_of(u"\u0430\u0435\u043e"), std::u16string_view::npos) << name;
    // The months are said through kMonth1 and the number.
    const bool month = name.rfind("kMonth", 0) == 0;
    EXPECT_TRUE(month || sources.find("Msg::" + name) != std::string::npos)
        << name << " is used nowhere";
  }
  EXPECT_NE(sources.find("Msg::kMonth1"), std::string::npos);
}

TEST(Messages, SayFillsThePlacesInTheLanguagesOwnOrder) {
  SetLanguage(Language::kRussian);
  // "нет модуля с идентификатором «aevun»; возможно, вы имели в виду «aevum»?"
  EXPECT_EQ(Say(Msg::kUnknownIdNearest, {u"aevun", u"aevum"}),
            u"\u043d\u0435\u0442 \u043c\u043e\u0434\u0443\u043b\u044f \u0441 \u0438\u0434\u0435"
            u"\u043d\u0442\u0438\u0444\u0438\u043a\u0430\u0442\u043e\u0440\u043e\u043c \u00ab"
            u"aevun\u00bb; \u0432\u043e\u0437\u043c\u043e\u0436\u043d\u043e, \u0432\u044b "
            u"\u0438\u043c\u0435\u043b\u0438 \u0432 \u0432\u0438\u0434\u0443 \u00ab"
            u"aevum\u00bb?");
  SetLanguage(Language::kEnglish);
  EXPECT_EQ(Say(Msg::kUnknownIdNearest, {u"aevun", u"aevum"}),
            u"no plug-in has the identifier \"aevun\"; did you mean \"aevum\"?");
  // A place without its word is left empty, never read past the list.
  EXPECT_EQ(Say(Msg::kUnknownId), u"no plug-in has the identifier \"\"");
}

TEST(Messages, PluralFormByTheLastTwoDigitsInRussianOneOrOtherInEnglish) {
  using enum PluralForm;
  const struct {
    unsigned long long count;
    PluralForm russian, english;
  } rows[] = {
      {0, kMany, kMany},   {1, kOne, kOne},      {2, kFew, kMany},    {5, kMany, kMany},
      {11, kMany, kMany},  {12, kMany, kMany},   {14, kMany, kMany},  {21, kOne, kMany},
      {22, kFew, kMany},   {25, kMany, kMany},   {101, kOne, kMany},  {111, kMany, kMany},
      {1001, kOne, kMany}, {1012, kMany, kMany}, {1024, kFew, kMany},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PluralFormOf(row.count, Language::kRussian), row.russian) << row.count;
    EXPECT_EQ(PluralFormOf(row.count, Language::kEnglish), row.english) << row.count;
  }
}

// A message with a count says the word in the form the count takes, in
// either language, whatever the number's length.
TEST(Messages, AMessageWithACountAgreesWithIt) {
  const struct {
    const char16_t* count;
    const char16_t* english;
    const char16_t* russian;  // the words after "после N" (after N)
  } rows[] = {
      {u"1", u"unit", u"\u0437\u043d\u0430\u043a\u0430"},         // знака
      {u"2", u"units", u"\u0437\u043d\u0430\u043a\u043e\u0432"},  // знаков
      {u"11", u"units", u"\u0437\u043d\u0430\u043a\u043e\u0432"},
      {u"21", u"units", u"\u0437\u043d\u0430\u043a\u0430"},
      {u"0", u"units", u"\u0437\u043d\u0430\u043a\u043e\u0432"},
      {u"101", u"units", u"\u0437\u043d\u0430\u043a\u0430"},
      {u"1001", u"units", u"\u0437\u043d\u0430\u043a\u0430"},
      {u"111", u"units", u"\u0437\u043d\u0430\u043a\u043e\u0432"},
      {u"12345678901234567891", u"units", u"\u0437\u043d\u0430\u043a\u0430"},
  };
  for (const auto& row : rows) {
    const std::u16string count(row.count);
    SetLanguage(Language::kEnglish);
    EXPECT_EQ(Say(Msg::kNoNulBefore, {count}),
              u"no NUL before unreadable memory after " + count + u" " + row.english);
    SetLanguage(Language::kRussian);
    const std::u16string russian = Say(Msg::kNoNulBefore, {count});
    const std::u16string tail = count + u" " + row.russian;
    EXPECT_EQ(russian.substr(russian.size() - std::min(russian.size(), tail.size())), tail)
        << EncodeUtf8(russian);
  }
  SetLanguage(Language::kEnglish);
}

TEST(Messages, LanguageOfASetting) {
  struct Row {
    const char16_t* setting;
    std::optional<Language> language;
  } rows[] = {
      {u"ru", Language::kRussian},    {u"ru_RU.UTF-8", Language::kRussian},
      {u"RU-ru", Language::kRussian}, {u"en", Language::kEnglish},
      {u"C", Language::kEnglish},     {u"de_DE.UTF-8", Language::kEnglish},
      {u"r", Language::kEnglish},     {u"", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(LanguageOf(row.setting), row.language) << EncodeUtf8(row.setting);
}

}  // namespace
}  // namespace vxq::host
