#include "SystemMessage.h"

#include "Utf8.h"

namespace vxqhost {

std::u16string SystemErrorText(std::uint32_t code, std::u16string_view said) {
  std::u16string text = vxq::host::Ascii("(error " + std::to_string(code));
  if (!said.empty()) {
    while (!said.empty() && (said.back() == u'\n' || said.back() == u'\r' || said.back() == u' '))
      said.remove_suffix(1);
    std::u16string shown(said);
    // Some messages keep a place for the file's name ("%1"), left unfilled.
    for (std::size_t at; (at = shown.find(u"%1")) != std::u16string::npos;)
      shown.replace(at, 2, u"the file");
    text += u": " + shown;
  }
  return text + u")";
}

}  // namespace vxqhost
