#include "host/core/Messages.h"

namespace vxq::host {
namespace {

struct MessageRow {
  Msg key;
  std::string_view name;
  std::u16string_view english;
  std::u16string_view russian;
};

constexpr MessageRow kMessages[] = {
#define VXQ_MESSAGE(key, english, russian) {Msg::key, #key, english, russian},
#include "host/core/MessageTable.inc"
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

PluralForm PluralFormOf(unsigned long long count, Language language) noexcept {
  if (language == Language::kEnglish) return count == 1 ? PluralForm::kOne : PluralForm::kMany;
  const unsigned long long lastTwo = count % 100;  // in [0, 99]
  const unsigned long long last = count % 10;      // in [0, 9]
  if (lastTwo >= 11 && lastTwo <= 14) return PluralForm::kMany;
  if (last == 1) return PluralForm::kOne;
  if (last >= 2 && last <= 4) return PluralForm::kFew;
  return PluralForm::kMany;
}

namespace {

// The number `arg` ends with ("21", "the 21"), as far as the plural rules
// look at it; 0 when it ends with no digit. Russian looks at the last two
// digits, English at whether the number is 1, so a number of three digits
// or more is cut to its last two plus 100 (1001 stays "many" in English and
// takes the Russian form of 1).
unsigned long long TrailingNumber(std::u16string_view arg) {
  std::size_t from = arg.size();
  while (from > 0 && arg[from - 1] >= u'0' && arg[from - 1] <= u'9') --from;
  const bool longer = arg.size() - from > 2;
  if (longer) from = arg.size() - 2;
  unsigned long long number = 0;
  for (std::size_t i = from; i < arg.size(); ++i) number = number * 10 + (arg[i] - u'0');
  return longer ? number + 100 : number;
}

// Of "one|few|many" (or "one|other"), the form `form` names; an English
// text has no few, and its other stands for both.
std::u16string_view FormOf(std::u16string_view forms, PluralForm form) {
  std::size_t wanted = form == PluralForm::kOne ? 0 : form == PluralForm::kFew ? 1 : 2;
  std::size_t bars = 0;
  for (const char16_t c : forms) bars += c == u'|';
  if (bars == 1 && wanted == 2) wanted = 1;
  for (; wanted > 0; --wanted) {
    const std::size_t bar = forms.find(u'|');
    if (bar == std::u16string_view::npos) return {};
    forms.remove_prefix(bar + 1);
  }
  return forms.substr(0, forms.find(u'|'));
}

}  // namespace

std::u16string Say(Msg key, std::initializer_list<std::u16string_view> args) {
  // Room for the text alone, not for its arguments too: sentences made
  // with room to spare, one for every macro of a template of many notes,
  // left the heap in a shape that under Wine made every allocation of the
  // run slower (BENCHMARKS.md, "The host's own cost").
  std::u16string said;
  said.reserve(MessageText(key, g_language).size());
  SayTo(said, key, args);
  return said;
}

void SayTo(std::u16string& out, Msg key, std::initializer_list<std::u16string_view> args) {
  std::u16string_view text = MessageText(key, g_language);
  // The text between two places goes in one piece.
  for (std::size_t brace; (brace = text.find(u'{')) != std::u16string_view::npos;) {
    out.append(text.substr(0, brace));
    text.remove_prefix(brace);
    if (!(text.size() > 2 && text[1] >= u'1' && text[1] <= u'9' &&
          (text[2] == u'}' || text[2] == u'|'))) {
      out += text[0];  // a brace that opens no place
      text.remove_prefix(1);
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(text[1] - u'1');
    const std::u16string_view arg = n < args.size() ? args.begin()[n] : std::u16string_view();
    if (text[2] == u'}') {
      out.append(arg);
      text.remove_prefix(3);
      continue;
    }
    const std::size_t close = text.find(u'}');
    if (close == std::u16string_view::npos) return;
    out.append(FormOf(text.substr(3, close - 3), PluralFormOf(TrailingNumber(arg), g_language)));
    text.remove_prefix(close + 1);
  }
  out.append(text);
}

std::optional<Language> LanguageOf(std::u16string_view setting) noexcept {
  if (setting.empty()) return std::nullopt;
  // Only the first two characters count; "r" alone is English.
  const bool russian = setting.size() >= 2 && (setting[0] == u'r' || setting[0] == u'R') &&
                       (setting[1] == u'u' || setting[1] == u'U');
  return russian ? Language::kRussian : Language::kEnglish;
}

}  // namespace vxq::host
