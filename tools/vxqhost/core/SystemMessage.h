// How a system error is shown in a message: "(error 193: the file is not a
// valid Win32 application.)". Portable: no <windows.h>; the text comes from
// the system (Diagnostics_win32.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::host {

// "(error CODE: SAID)" in the language of the messages, SAID without the line ends and spaces the
// system ends it with, its unfilled place for a file's name ("%1") as "the file";
// "(error CODE)" when the system has no text for the code (`said` empty).
std::u16string SystemErrorText(std::uint32_t code, std::u16string_view said);

}  // namespace vxq::host
