#include "vxqhost/win32/worker/InboundPipe_win32.h"

#include <string>

namespace vxq::host {

namespace {

// A name no other pipe has: this process, a count, the time.
std::wstring NewPipeName() {
  static volatile LONG count = 0;
  return L"\\\\.\\pipe\\vxqhost-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(InterlockedIncrement(&count)) + L"-" + std::to_wstring(GetTickCount64());
}

}  // namespace

InboundPipe::~InboundPipe() {
  if (reading_) {
    // The read under way ends before its buffer and handles go.
    CancelIoEx(readEnd_.get(), &overlapped_);
    DWORD read = 0;
    GetOverlappedResult(readEnd_.get(), &overlapped_, &read, TRUE);
  }
}

bool InboundPipe::Create(DWORD bytes) {
  event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event_) return false;
  overlapped_.hEvent = event_.get();
  const std::wstring name = NewPipeName();
  // The first instance of its name, so that no process that made one
  // before can stand in for it; one instance, local clients only.
  readEnd_.reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, bytes, 0,
      nullptr));
  if (!readEnd_) return false;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  writeEnd_.reset(
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  return static_cast<bool>(writeEnd_);
}

HANDLE InboundPipe::ReleaseWriteEnd() { return writeEnd_.release(); }

void InboundPipe::Read() {
  if (reading_ || ended_) return;
  ResetEvent(overlapped_.hEvent);
  if (ReadFile(readEnd_.get(), buffer_, kBuffer, nullptr, &overlapped_) ||
      GetLastError() == ERROR_IO_PENDING) {
    reading_ = true;
    return;
  }
  ended_ = true;  // no writer left, or the pipe failed
  SetEvent(overlapped_.hEvent);
}

std::string_view InboundPipe::Finish() {
  if (!reading_) return {};
  reading_ = false;
  DWORD read = 0;
  if (GetOverlappedResult(readEnd_.get(), &overlapped_, &read, TRUE))
    return std::string_view(buffer_, read);
  // Given up by Drain: what it read is counted above; else the end.
  if (GetLastError() != ERROR_OPERATION_ABORTED) ended_ = true;
  return std::string_view(buffer_, read);
}

}  // namespace vxq::host
