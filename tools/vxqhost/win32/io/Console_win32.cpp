#include "vxqhost/win32/io/Console_win32.h"

#include <windows.h>

#include <string>

#include "host/core/Utf8.h"
#include "vxqhost/win32/worker/WorkerChannel_win32.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

namespace {

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(bytes.size() < 65536 ? bytes.size() : 65536);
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
    if (count < text.size() && IsHighSurrogate(text[count - 1])) --count;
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
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);  // a stream the host was started without
    return false;
  }
  if (IsConsole(handle)) return WriteConsoleText(handle, text);
  // The bytes in a buffer each thread keeps: the output goes out in pieces
  // of many lines, and a buffer of their size made and freed for each
  // piece costs its pages again every time.
  thread_local std::string bytes;
  bytes.clear();
  AppendUtf8(text, bytes);
  return WriteBytes(handle, bytes);
}

}  // namespace

void WriteErrPrepared(std::u16string_view text, std::string_view utf8) noexcept {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle))
    WriteConsoleText(handle, text);
  else
    WriteBytes(handle, utf8);
}

bool WriteOut(std::u16string_view text) {
  // A worker's output is the supervisor's to write (Supervisor_win32.h).
  if (IsWorker()) return SendToSupervisor(text);
  return WriteText(STD_OUTPUT_HANDLE, text);
}
bool WriteErr(std::u16string_view text) {
  // A worker's, through its channel when the supervisor's standard error is
  // no console, after the output written before it (WorkerChannel_win32.h).
  if (ErrorsToChannel()) {
    thread_local std::string bytes;
    bytes.clear();
    AppendUtf8(text, bytes);
    return SendToChannel(RingStream::kErrors, bytes);
  }
  return WriteText(STD_ERROR_HANDLE, text);
}
bool WriteOut(std::string_view ascii) { return WriteOut(Ascii(ascii)); }
bool WriteErr(std::string_view ascii) { return WriteErr(Ascii(ascii)); }

}  // namespace vxq::host
