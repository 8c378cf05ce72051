// A template read from a file or from standard input, piece by piece, in
// bounded memory: a console as its typed UTF-16, anything else as bytes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "host/core/TemplateReader.h"
#include "host/win32/UniqueHandle_win32.h"

namespace vxq::host {

// Where a template is read from: a file, or standard input (a console, a
// pipe, a file).
struct TemplateInput {
  HANDLE handle = INVALID_HANDLE_VALUE;  // read from: `file`, or standard input
  UniqueHandle file;                     // the file opened (standard input stays open)
  bool console = false;                  // read as typed UTF-16, up to Ctrl+Z
  bool ended = false;
};

// Opens the file `path` names, whatever its name (see SystemPath), shared
// with programs that have it open for writing. On failure `error` is the
// whole message, the file named as given: "FILE: cannot be opened (error
// 5: Access is denied.)".
bool OpenTemplate(const std::u16string& path, TemplateInput& input, std::u16string& error);
bool OpenStandardInput(TemplateInput& input, std::u16string& error);

// The characters of code page `codePage` (0: the ANSI code page) as the
// system reads them, byte by byte and pair by pair, with
// MB_ERR_INVALID_CHARS: no best fit, a byte or pair that is no character
// is kNoCharacter. Nothing for a code page the reader cannot cut into
// lines: one of more than two bytes a character, a stateful one (50220,
// UTF-7: the system refuses MB_ERR_INVALID_CHARS for them) or one that
// does not keep ASCII (EBCDIC).
std::optional<CodePageTable> SystemCodePage(unsigned codePage);

// The next bytes of the template, read until the source has no more
// (never by its size: a pipe, a FIFO, a device have none); `end` once it
// has none. On a console, the typed text as UTF-16 LE bytes, ending at
// Ctrl+Z. On failure `error` is "cannot be read (WHY)".
bool ReadPiece(TemplateInput& input, std::string& bytes, bool& end, std::u16string& error);

}  // namespace vxq::host
