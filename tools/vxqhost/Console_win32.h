// The host's standard streams. Text goes out as UTF-16 through
// WriteConsoleW when the stream is a console, and as UTF-8 bytes when it is
// redirected to a file or a pipe (which is what Wine hands a program whose
// output a Linux shell captures). Standard input is read the same way round.
#pragma once

#include <string>
#include <string_view>

namespace vxqhost {

// False when the stream refused the text (a closed pipe, a full disk).
bool WriteOut(std::u16string_view text);
bool WriteErr(std::u16string_view text);
bool WriteOut(std::string_view ascii);
bool WriteErr(std::string_view ascii);

// A template from a file or from standard input: UTF-8 (see
// TemplateText.h) when redirected; on a console, the lines typed until
// Ctrl+Z (or the end of input). On failure `error` is the whole message,
// naming the template as a compiler names a file: "FILE: cannot be opened",
// "<stdin>:LINE:COLUMN: WHY" for a text that is no template.
bool ReadTemplateFile(const std::u16string& path, std::u16string& text, std::u16string& error);
// All of standard input: UTF-8 bytes when redirected; on a console, the
// lines typed until Ctrl+Z (or the end of input).
bool ReadStandardInput(std::u16string& text, std::u16string& error);

}  // namespace vxqhost
