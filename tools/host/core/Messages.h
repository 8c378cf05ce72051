// Every text vxqhost shows a person, in English and in Russian. Portable: no
// <windows.h>.
//
// The texts are one table, MessageTable.inc, a row per message with both
// languages side by side, looked up by one key (Msg). A text may hold
// places for words given when it is said: "{1}" to "{9}", each standing for
// the argument of that number, so that each language puts them in its own
// order. The language is chosen once, when the program starts (see
// LanguageOf), and every message after that is said in it.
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
#include "MessageTable.inc"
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

// The text of `key` in the current language with "{N}" replaced by the
// N-th of `args` (from 1).
std::u16string Say(Msg key, std::initializer_list<std::u16string_view> args = {});

// The language a setting names: a value that starts with "ru" in either
// case ("ru", "ru-RU", "ru_RU.UTF-8") is Russian, any other non-empty
// value is English ("en", "C", "de_DE"). Nothing for an empty value.
std::optional<Language> LanguageOf(std::u16string_view setting) noexcept;

}  // namespace vxq::host
