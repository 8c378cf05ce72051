/*
 * Decodes a whole in-memory template by passing it once through TemplateReader, and checks already
 * decoded text for a NUL.
 */
#include "host/core/TemplateText.h"

#include "host/core/TemplateReader.h"

namespace vxq::host {

std::optional<Unreadable> DecodeTemplate(std::string_view bytes, std::u16string& text) {
  text.clear();
  TemplateReader reader;
  const LinesFn take = [&](const Lines& lines) {
    text.append(lines.text);
    return true;
  };
  // `take` never stops the reading, so false here means a refusal, and fault() is set.
  if (reader.Add(bytes, take) && reader.Finish(take)) return std::nullopt;
  return reader.fault();
}

std::optional<Unreadable> CheckTemplate(std::u16string_view text) {
  const std::size_t unit = text.find(u'\0');
  if (unit == std::u16string_view::npos) return std::nullopt;
  return Unreadable{TextLocator(text).Locate(unit), Say(Msg::kNulCharacter)};
}

}  // namespace vxq::host
