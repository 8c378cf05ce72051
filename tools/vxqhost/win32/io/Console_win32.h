// The host's standard streams. Text goes out as UTF-16 through
// WriteConsoleW when the stream is a console, and as UTF-8 bytes when it is
// redirected to a file or a pipe (which is what Wine hands a program whose
// output a Linux shell captures). Standard input is read the same way round
// (TemplateInput_win32.h).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vxq::host {

// False when the stream refused the text (a closed pipe, a full disk).
bool WriteOut(std::u16string_view text);
bool WriteErr(std::u16string_view text);
bool WriteOut(std::string_view ascii);
bool WriteErr(std::string_view ascii);

// Writes `text` to standard error neither allocating nor taking a lock:
// to a console as it is, else as `utf8`, its UTF-8 made beforehand. For the
// Ctrl+C handler and exception filters.
void WriteErrPrepared(std::u16string_view text, std::string_view utf8) noexcept;

// Whether `handle` is a console (not a file, a pipe or a device).
bool IsConsole(HANDLE handle);

}  // namespace vxq::host
