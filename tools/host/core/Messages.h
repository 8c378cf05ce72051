// Every text vxqhost shows a person, in English and in Russian. Portable: no
// <windows.h>.
//
// The texts are one table, MessageTable.inc, a row per message with both
// languages side by side, looked up by one key (Msg). A text may hold
// places for words given when it is said: "{1}" to "{9}", each standing for
// the argument of that number, so that each language puts them in its own
// order. A word that agrees with a number is "{N|...}": the forms of the
// word for the number in place N, chosen by PluralFormOf, without the
// number itself: English "{1} {1|unit|units}" (one, other), Russian
// "{1} {1|знак|знака|знаков}" (one, few, many). The language is chosen
// once, when the program starts (see LanguageOf), and every message after
// that is said in it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vxq::host {

enum class Language { kEnglish, kRussian };

enum class Msg : unsigned {
#define VXQ_MESSAGE(key, english, russian) key,
#include "host/core/MessageTable.inc"
#undef VXQ_MESSAGE
  kCount
};

inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(Msg::kCount);

// The text of `key` in `language`, its places unfilled.
std::u16string_view MessageText(Msg key, Language language) noexcept;

// The key's name as written in the table ("kNoCommand"), for tests.
std::string_view MessageName(Msg key) noexcept;

// The language messages are said in; English until SetLanguage.
Language CurrentLanguage() noexcept;
void SetLanguage(Language language) noexcept;

// The forms a word takes with a number. English has kOne (1) and kMany
// (every other number: "0 units", "2 units"); Russian goes by the last two
// digits: kOne for 1, 21, 101 (but not 11), kFew for 2 to 4, 22 to 24 (but
// not 12 to 14), kMany for the rest, 0 and 5 to 20 among them.
enum class PluralForm { kOne, kFew, kMany };
PluralForm PluralFormOf(unsigned long long count, Language language) noexcept;

// The text of `key` in the current language with "{N}" replaced by the
// N-th of `args` (from 1), and "{N|...}" by the form of its word that
// agrees with the number the N-th argument ends with (English has two
// forms, one and other; Russian three, one, few and many).
std::u16string Say(Msg key, std::initializer_list<std::u16string_view> args = {});
// The same, appended to `out`: for a text built of several, which then
// needs no string of its own for each.
void SayTo(std::u16string& out, Msg key, std::initializer_list<std::u16string_view> args = {});

// The language a setting names: a value that starts with "ru" in either
// case ("ru", "ru-RU", "ru_RU.UTF-8") is Russian, any other non-empty
// value is English ("en", "C", "de_DE"). Nothing for an empty value.
std::optional<Language> LanguageOf(std::u16string_view setting) noexcept;

}  // namespace vxq::host
