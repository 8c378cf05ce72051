// The host's standard streams. Text goes out as UTF-16 through
// WriteConsoleW when the stream is a console, and as UTF-8 bytes when it is
// redirected to a file or a pipe (which is what Wine hands a program whose
// output a Linux shell captures). Standard input is read the same way round.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vxqhost {

// False when the stream refused the text (a closed pipe, a full disk).
bool WriteOut(std::u16string_view text);
bool WriteErr(std::u16string_view text);
bool WriteOut(std::string_view ascii);
bool WriteErr(std::string_view ascii);

// Where a template is read from: a file, or standard input (a console, a
// pipe, a file).
struct TemplateInput {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool owned = false;    // closed by the destructor
  bool console = false;  // read as typed UTF-16, up to Ctrl+Z
  bool ended = false;
  TemplateInput() = default;
  TemplateInput(const TemplateInput&) = delete;
  TemplateInput& operator=(const TemplateInput&) = delete;
  ~TemplateInput();
};

// Opens the file `path` names, whatever its name (see SystemPath), shared
// with programs that have it open for writing. On failure `error` is the
// whole message, the file named as given: "FILE: cannot be opened (error
// 5: Access is denied.)".
bool OpenTemplate(const std::u16string& path, TemplateInput& input, std::u16string& error);
bool OpenStandardInput(TemplateInput& input, std::u16string& error);

// The next bytes of the template, read until the source has no more
// (never by its size: a pipe, a FIFO, a device have none); `end` once it
// has none. On a console, the typed text as UTF-16 LE bytes, ending at
// Ctrl+Z. On failure `error` is "cannot be read (WHY)".
bool ReadPiece(TemplateInput& input, std::string& bytes, bool& end, std::u16string& error);

}  // namespace vxqhost
