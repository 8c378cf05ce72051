/*
 * Moves text between UTF-16 strings and the standard streams or a template file. Each write looks
 * up its stream's handle and takes either the console path or the UTF-8 byte path; in a worker
 * process, standard output goes to the supervisor while standard error is still written directly.
 * The readers gather the whole template before it is decoded or checked, and turn a failure into
 * one message that names the source.
 */
#include "Console_win32.h"

#include <windows.h>

#include <string>

#include "Paths_win32.h"
#include "TemplateText.h"
#include "Utf8.h"
#include "WorkerLink_win32.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::EncodeUtf8;

namespace {

// GetConsoleMode fails for a file or a pipe, which is what tells a redirected stream from a
// console. The mode itself is not used.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(bytes.size() < 65536 ? bytes.size() : 65536);
    // WriteFile may accept less than it was given, so the view moves on by `written`. A success
    // that wrote nothing counts as a failure, since the loop would otherwise never end.
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteConsoleText(HANDLE handle, std::u16string_view text) {
  // Older consoles refuse large writes; pieces of 8 K units, never
  // splitting a surrogate pair, are safe everywhere.
  constexpr std::size_t kPiece = 8192;
  while (!text.empty()) {
    std::size_t count = text.size() < kPiece ? text.size() : kPiece;
    // Leaves a high surrogate for the next piece when its other half lies there. With 0xD83D at
    // index 8191, this piece is 8191 units long and the pair opens the next one.
    if (count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(count), &written, nullptr) ||
        written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

bool WriteText(DWORD which, std::u16string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (IsConsole(handle)) return WriteConsoleText(handle, text);
  return WriteBytes(handle, EncodeUtf8(text));
}

}  // namespace

bool WriteOut(std::u16string_view text) {
  // A worker's output is the supervisor's to write (Supervisor_win32.h).
  if (IsWorker()) return SendToSupervisor(text);
  return WriteText(STD_OUTPUT_HANDLE, text);
}
bool WriteErr(std::u16string_view text) { return WriteText(STD_ERROR_HANDLE, text); }
// The narrow overloads widen their text and go through the UTF-16 ones, so the worker test applies
// to them as well.
bool WriteOut(std::string_view ascii) { return WriteOut(Ascii(ascii)); }
bool WriteErr(std::string_view ascii) { return WriteErr(Ascii(ascii)); }

namespace {

// "SOURCE:LINE:COLUMN: WHY" of a template that is no text.
std::u16string Where(std::u16string_view source, const vxq::host::Unreadable& bad) {
  return std::u16string(source) +
         Ascii(":" + std::to_string(bad.position.line) + ":" + std::to_string(bad.position.column) +
               ": ") +
         bad.why;
}

constexpr std::u16string_view kStandardInput = u"<stdin>";

}  // namespace

bool ReadTemplateFile(const std::u16string& path, std::u16string& text, std::u16string& error) {
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Opening a folder this way fails like any other bad path; its kind is looked up only
    // afterwards, to choose the words.
    error = path + (vxq::host::KindOf(path) == vxq::host::PathKind::kFolder
                        ? u": is a folder, not a template"
                        : u": cannot be opened");
    return false;
  }
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  // `ok` tells the two ways out of the loop apart: false after a failed read, true at the end of
  // the file, where `read` is 0.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read != 0)
    bytes.append(buffer, read);
  CloseHandle(file);
  if (!ok) {
    error = path + u": cannot be read";
    return false;
  }
  if (const std::optional<vxq::host::Unreadable> bad = vxq::host::DecodeTemplate(bytes, text)) {
    error = Where(path, *bad);
    return false;
  }
  return true;
}

// The console path appends to `text`, so it has to come in empty.
bool ReadStandardInput(std::u16string& text, std::u16string& error) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    error = u"<stdin>: there is no standard input";
    return false;
  }
  if (IsConsole(input)) {
    // Typed text arrives as UTF-16 already; Ctrl+Z ends it, as in "copy con".
    char16_t buffer[4096];
    for (;;) {
      DWORD read = 0;
      if (!ReadConsoleW(input, buffer, 4096, &read, nullptr)) {
        error = u"<stdin>: cannot be read";
        return false;
      }
      const std::u16string_view piece(buffer, read);
      const std::size_t stop = piece.find(u'\x1A');
      // Without Ctrl+Z `stop` is npos and the whole piece is kept. Otherwise what follows it is
      // dropped: "ab", Ctrl+Z, "cd" adds "ab".
      text.append(piece.substr(0, stop));
      if (read == 0 || stop != std::u16string_view::npos) break;
    }
    if (const std::optional<vxq::host::Unreadable> bad = vxq::host::CheckTemplate(text)) {
      error = Where(kStandardInput, *bad);
      return false;
    }
    return true;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &read, nullptr)) {
      // A pipe reports its end as this error, a file as a successful read of 0 bytes; both lead on
      // to the decoding.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer is done
      error = u"<stdin>: cannot be read";
      return false;
    }
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  if (const std::optional<vxq::host::Unreadable> bad = vxq::host::DecodeTemplate(bytes, text)) {
    error = Where(kStandardInput, *bad);
    return false;
  }
  return true;
}

}  // namespace vxqhost
