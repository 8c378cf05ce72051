// Texts the window makes of what the system tells it, and of a template
// file's bytes. Portable: no <windows.h>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vxq::preview {

// The short date form in force, in words, in the current language:
// «dd.MM.yyyy, разделитель «.»», "M/d/yyyy, separator "/"".
std::u16string DateFormInWords(std::u16string_view form, std::u16string_view separator);

// The text of a template file as vxqhost reads it by default: the
// byte-order mark says UTF-16 LE (FF FE), UTF-16 BE (FE FF) or UTF-8
// (EF BB BF, dropped), and a file without one is UTF-8. Nothing when the
// bytes are not in that encoding (the window then shows them in the ANSI
// code page, and vxqhost's finding says where they stop being UTF-8).
std::optional<std::u16string> DecodeTemplateFile(std::string_view bytes);

// The moment the date picker shows, as --at takes it: "YYYY-MM-DD HH:MM"
// (each number with its leading zeros).
std::u16string MomentArgument(int year, int month, int day, int hour, int minute);

// Line ends as an edit control shows them: each "\n" and lone "\r" as
// "\r\n". The expansion is kept as vxqhost wrote it, for Save; this is
// what the window and the clipboard get.
std::u16string WithWindowsLineEnds(std::u16string_view text);

}  // namespace vxq::preview
