/*
 * Looks up messages by key in a table with both languages and fills in their numbered places. The
 * language is one setting for the whole process, read by each Say.
 */
#include "Messages.h"

namespace vxq::host {
namespace {

struct MessageRow {
  Msg key;
  std::string_view name;
  std::u16string_view english;
  std::u16string_view russian;
};

// The enum and this table expand the same include, so a key's value is its row index; kCount has
// no row and must not be looked up.
constexpr MessageRow kMessages[] = {
#define VXQ_MESSAGE(key, english, russian) {Msg::key, #key, english, russian},
#include "MessageTable.inc"
#undef VXQ_MESSAGE
};
static_assert(std::size(kMessages) == kMessageCount);

// Not synchronized: set it before other threads say anything.
Language g_language = Language::kEnglish;

}  // namespace

std::u16string_view MessageText(Msg key, Language language) noexcept {
  const MessageRow& row = kMessages[static_cast<std::size_t>(key)];
  return language == Language::kRussian ? row.russian : row.english;
}

std::string_view MessageName(Msg key) noexcept {
  return kMessages[static_cast<std::size_t>(key)].name;
}

Language CurrentLanguage() noexcept { return g_language; }

void SetLanguage(Language language) noexcept { g_language = language; }

std::u16string Say(Msg key, std::initializer_list<std::u16string_view> args) {
  const std::u16string_view text = MessageText(key, g_language);
  std::u16string said;
  said.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only "{1}" to "{9}" are places; other braces are copied. A place without an argument
    // vanishes, and inserted arguments are not searched for places.
    if (text[i] == u'{' && i + 2 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9' &&
        text[i + 2] == u'}') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - u'1');
      if (n < args.size()) said += args.begin()[n];
      i += 2;
      continue;
    }
    said += text[i];
  }
  return said;
}

std::optional<Language> LanguageOf(std::u16string_view setting) noexcept {
  if (setting.empty()) return std::nullopt;
  // Only the first two characters count; "r" alone is English.
  const bool russian = setting.size() >= 2 && (setting[0] == u'r' || setting[0] == u'R') &&
                       (setting[1] == u'u' || setting[1] == u'U');
  return russian ? Language::kRussian : Language::kEnglish;
}

}  // namespace vxq::host
