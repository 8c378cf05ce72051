// A pipe from a child process to this one, read so that the reader can
// wait for its bytes and for the child's end at once, and stop reading
// when the child has ended, whatever other process still holds the write
// end (one a plug-in started and left behind): a named pipe of this
// process's, read overlapped. The write end is inheritable, to be handed
// to the child; the read end is not.
#pragma once

#include <windows.h>

#include <string_view>

#include "host/win32/UniqueHandle_win32.h"

namespace vxq::host {

class InboundPipe {
 public:
  InboundPipe() = default;
  ~InboundPipe();
  InboundPipe(const InboundPipe&) = delete;
  InboundPipe& operator=(const InboundPipe&) = delete;

  // Makes the pipe, holding `bytes` before a writer waits; false with the
  // system's error as the last error.
  bool Create(DWORD bytes);
  // The write end, for the child; this process's copy is given up with
  // ReleaseWriteEnd (the caller then closes it).
  HANDLE writeEnd() const { return writeEnd_.get(); }
  HANDLE ReleaseWriteEnd();

  // Starts a read unless one is under way or the pipe has ended.
  void Read();
  // Whether a read is under way; ready() is set once it has finished.
  bool reading() const { return reading_; }
  HANDLE ready() const { return overlapped_.hEvent; }
  // The bytes of the read that finished (empty at the pipe's end, when no
  // writer is left); the next Read() reuses their buffer.
  std::string_view Finish();
  // For once the child has ended: the bytes the pipe holds now, piece by
  // piece, to `take`, without waiting for any more, and none that a
  // process left behind writes after this look (it could write for ever);
  // the read under way is given up (what it had read counts).
  template <typename Take>
  void Drain(Take take) {
    if (reading_) {
      CancelIoEx(readEnd_.get(), &overlapped_);
      take(Finish());
    }
    DWORD left = 0;
    if (ended_ || !PeekNamedPipe(readEnd_.get(), nullptr, 0, nullptr, &left, nullptr)) return;
    while (left > 0) {
      Read();
      if (!reading_) return;
      const std::string_view piece = Finish();
      if (piece.empty()) return;
      take(piece);
      left -= piece.size() < left ? static_cast<DWORD>(piece.size()) : left;
    }
  }

 private:
  static constexpr DWORD kBuffer = 1 << 16;
  UniqueHandle readEnd_;
  UniqueHandle writeEnd_;
  UniqueHandle event_;      // overlapped_.hEvent
  OVERLAPPED overlapped_{};
  bool reading_ = false;
  bool ended_ = false;
  char buffer_[kBuffer];
};

}  // namespace vxq::host
