/*
 * Turns template bytes into UTF-16, or refuses them with a position and a reason. DecodeTemplate
 * drops a leading byte-order mark, decodes, then looks for a NUL; CheckTemplate makes only the NUL
 * test, on text already decoded. Both get line and column from TextLocator.
 */
#include "TemplateText.h"

#include "Messages.h"
#include "Utf8.h"

namespace vxq::host {

std::optional<Unreadable> DecodeTemplate(std::string_view bytes, std::u16string& text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::size_t skipped = 0;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
    skipped = kByteOrderMark.size();
  }
  text.clear();
  std::size_t bad = 0;
  if (!DecodeUtf8(bytes, text, bad)) {
    // On failure `text` holds what was decoded before the bad sequence, so its end is the place to
    // report.
    const TextPosition at = TextLocator(text).Locate(text.size());
    // `bad` counts from after the mark, so an offset of 2 behind a mark is reported as byte 5 of
    // the input.
    return Unreadable{at, Say(Msg::kNotUtf8, {Ascii(std::to_string(bad + skipped))})};
  }
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) {
    // The NUL is sought again in `text` because byte and unit offsets differ: in "é" followed by
    // NUL it is byte 2 but unit 1.
    const std::size_t unit = text.find(u'\0');
    return Unreadable{TextLocator(text).Locate(unit),
                      Say(Msg::kNulCharacterAt, {Ascii(std::to_string(nul + skipped))})};
  }
  return std::nullopt;
}

std::optional<Unreadable> CheckTemplate(std::u16string_view text) {
  const std::size_t unit = text.find(u'\0');
  if (unit == std::u16string_view::npos) return std::nullopt;
  return Unreadable{TextLocator(text).Locate(unit), Say(Msg::kNulCharacter)};
}

}  // namespace vxq::host
