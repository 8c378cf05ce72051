/*
 * Builds the message for a system error code from the number and the system's own text, which it
 * trims and completes first.
 */
#include "vxqhost/core/SystemMessage.h"

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {

std::u16string SystemErrorText(std::uint32_t code, std::u16string_view said) {
  const std::u16string number = Ascii(std::to_string(code));
  if (said.empty()) return Say(Msg::kSystemErrorCode, {number});
  while (!said.empty() && (said.back() == u'\n' || said.back() == u'\r' || said.back() == u' '))
    said.remove_suffix(1);
  // An owned copy, because the replacement below changes the length and a view cannot be edited.
  std::u16string shown(said);
  // Some messages keep a place for the file's name ("%1"), left unfilled.
  for (std::size_t at; (at = shown.find(u"%1")) != std::u16string::npos;)
    shown.replace(at, 2, Say(Msg::kTheFile));
  return Say(Msg::kSystemErrorText, {number, shown});
}

}  // namespace vxq::host
