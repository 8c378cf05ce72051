/*
 * Turns bytes, numbers and line ends into UTF-16 text, each function independent of the others.
 */
#include "vxqpreview/core/WindowTexts.h"

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::preview {

std::u16string DateFormInWords(std::u16string_view form, std::u16string_view separator) {
  return host::Say(host::Msg::kPreviewDateForm, {form, separator});
}

std::optional<std::u16string> DecodeTemplateFile(std::string_view bytes) {
  // substr stops at the end of a short file, so a one-byte file matches no mark, and bytes[0] is
  // read only after a two-byte match.
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
      // Through unsigned char, since a signed char holding 0xE9 would be negative and fill the
      // high byte with ones.
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
    }
    return text;
  }
  if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::u16string text;
  std::size_t bad = 0;
  if (!host::DecodeUtf8(bytes, text, bad)) return std::nullopt;
  return text;
}

std::u16string MomentArgument(int year, int month, int day, int hour, int minute) {
  auto digits = [](int value, int width) {
    std::u16string text(static_cast<std::size_t>(width), u'0');
    // Fills from the right over zeros: 7 in two places gives "07", and a number too long for its
    // width loses its leading digits.
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
      text[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    return text;
  };
  return digits(year, 4) + u'-' + digits(month, 2) + u'-' + digits(day, 2) + u' ' +
         digits(hour, 2) + u':' + digits(minute, 2);
}

std::u16string WithWindowsLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out += u"\r\n";
      // The pair is one line end, so "\r\n" comes out once, not twice.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (text[i] == u'\n') {
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vxq::preview
