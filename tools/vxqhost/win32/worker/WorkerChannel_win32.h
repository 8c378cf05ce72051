// The way the worker's output reaches the supervisor (WorkerLink_win32.h):
// a ring of records in memory both processes map (RecordRing.h), the
// host's output in one stream and, when the supervisor's standard error is
// no console, what the host says on standard error in the other, in the
// order the worker wrote them. Two events wake the other side: `written`,
// set by the worker once it has put records, and `room`, set by the
// supervisor when it has taken some while the worker waits for room. The
// worker also waits on the supervisor's process, so that it stops writing
// once nobody reads. Neither side waits longer than kChannelLookMs before
// it looks at the ring again: a plug-in that closes handles it never
// opened may close the worker's copy of an event, and a wake-up lost then
// slows the run instead of stopping it.
//
// What a plug-in writes on the worker's standard streams does not come
// this way: they are a pipe of the supervisor's, or its console.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/win32/UniqueHandle_win32.h"
#include "vxqhost/core/RecordRing.h"

namespace vxq::host {

inline constexpr DWORD kChannelLookMs = 50;

// The channel's memory, a mapping of the supervisor's that the worker
// inherits. The supervisor fills the head before the worker starts; the
// worker reads it once (AttachChannel).
struct ChannelBlock {
  static constexpr std::uint32_t kRingBytes = 1 << 20;
  // Handles the worker inherits under the same values.
  HANDLE written;
  HANDLE room;
  HANDLE supervisor;  // the supervisor's process, to wait on
  // 1 when the worker puts what the host says on standard error here.
  LONG errorsHere;
  RingCounts counts;
  char ring[kRingBytes];
};

// The supervisor's side.
class ChannelReader {
 public:
  ChannelReader() = default;
  ChannelReader(const ChannelReader&) = delete;
  ChannelReader& operator=(const ChannelReader&) = delete;
  ~ChannelReader();

  // Makes the channel, with the host's standard error in it when
  // `errorsHere`; false with the system's error as the last error.
  bool Create(bool errorsHere);
  // The handles the worker inherits: the mapping (which its command line
  // names) and the three its head names.
  HANDLE mapping() const { return mapping_.get(); }
  HANDLE written() const { return written_.get(); }
  HANDLE room() const { return room_.get(); }
  HANDLE supervisor() const { return supervisor_.get(); }

  // Hands the records the worker has put by now, and none it puts
  // meanwhile, to `take(stream, bytes)` in their order, waking the worker
  // when it waits for the room. Nothing once the ring is broken (the
  // worker's memory written over): its records are then lost, and a
  // worker waiting for room waits until it is ended, as one a plug-in
  // stopped in any other way.
  template <typename Take>
  void TakeRecords(Take take) {
    if (!ring_) return;
    std::uint32_t left = ring_->Pending();
    RingStream stream{};
    while (left > 0 && ring_->Take(stream, piece_) == RecordRing::Taken::kRecord) {
      if (ring_->WriterWaiting()) SetEvent(room_.get());
      const std::size_t size = RecordRing::kHeader + piece_.size();
      left = size < left ? left - static_cast<std::uint32_t>(size) : 0;
      take(stream, std::string_view(piece_));
    }
  }

 private:
  UniqueHandle mapping_, written_, room_, supervisor_;
  ChannelBlock* block_ = nullptr;
  std::optional<RecordRing> ring_;
  std::string piece_;  // the record taken, its room kept from record to record
};

// The worker's side: takes the channel whose mapping `mapping` names, and
// makes its handles private to this process; false when it is none.
bool AttachChannel(HANDLE mapping);
// Whether the worker has a channel, and whether what the host says on
// standard error goes there.
bool HasChannel();
bool ErrorsToChannel();
// Puts `bytes` of `stream` into the channel, waiting for room as needed;
// false once the supervisor is gone.
bool SendToChannel(RingStream stream, std::string_view bytes);

}  // namespace vxq::host
