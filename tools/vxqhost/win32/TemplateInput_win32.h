// A template read from a file or from standard input, piece by piece, in
// bounded memory: a console as its typed UTF-16, anything else as bytes.
#pragma once

#include <windows.h>

#include <string>

namespace vxqhost {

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
