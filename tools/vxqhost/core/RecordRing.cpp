/*
 * Passes records from one writer to one reader through shared bytes used as a ring. Put copies in
 * a header and the bytes, then advances `written` to publish them; Take checks what it finds,
 * copies the record out and advances `read` to free the room. The counts run on modulo 2^32 and
 * are masked only to find a byte's place.
 */
#include "vxqhost/core/RecordRing.h"

#include <atomic>
#include <cstring>

namespace vxq::host {

namespace {

static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free,
              "the counts are shared with another process");

// The header's top bit carries the stream and the other bits the length, which MaxRecord keeps far
// below that bit.
constexpr std::uint32_t kStreamBit = 0x80000000u;

std::atomic_ref<std::uint32_t> Shared(std::uint32_t& count) {
  return std::atomic_ref<std::uint32_t>(count);
}

}  // namespace

RecordRing::RecordRing(RingCounts* counts, char* bytes, std::uint32_t size)
    : counts_(counts), bytes_(bytes), size_(size) {}

std::size_t RecordRing::MaxRecord() const {
  // The smallest ring, 16 bytes, gives 4 here; a size below 8 would wrap around.
  const std::size_t half = size_ / 2 - kHeader;
  return half < std::size_t{1} << 16 ? half : std::size_t{1} << 16;
}

void RecordRing::CopyIn(std::uint32_t at, const void* from, std::size_t size) {
  // The mask works as a remainder only because the size is a power of two. In a ring of 16, 8
  // bytes at count 30 start at offset 14: 2 fit before the end and 6 go to the start.
  const std::uint32_t offset = at & (size_ - 1);
  const std::size_t first = size < size_ - offset ? size : size_ - offset;
  std::memcpy(bytes_ + offset, from, first);
  std::memcpy(bytes_, static_cast<const char*>(from) + first, size - first);
}

void RecordRing::CopyOut(std::uint32_t at, void* to, std::size_t size) const {
  const std::uint32_t offset = at & (size_ - 1);
  const std::size_t first = size < size_ - offset ? size : size_ - offset;
  std::memcpy(to, bytes_ + offset, first);
  std::memcpy(static_cast<char*>(to) + first, bytes_, size - first);
}

bool RecordRing::Put(RingStream stream, std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > MaxRecord()) return false;
  // Relaxed is enough here, as only the writer stores this count.
  const std::uint32_t written = Shared(counts_->written).load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the counts wrap: written 4 and read 0xFFFFFFFC give 8
  // bytes used. The acquire pairs with the store in Take, so room is reused only after the reader
  // has copied it out.
  const std::uint32_t used = written - Shared(counts_->read).load(std::memory_order_acquire);
  const std::size_t size = kHeader + bytes.size();
  // The first test keeps `size_ - used` from wrapping when the shared counts make no sense.
  if (used > size_ || size_ - used < size) return false;
  const std::uint32_t header =
      static_cast<std::uint32_t>(bytes.size()) | (stream == RingStream::kErrors ? kStreamBit : 0);
  CopyIn(written, &header, kHeader);
  CopyIn(written + kHeader, bytes.data(), bytes.size());
  // The record's bytes before the count that shows them.
  Shared(counts_->written)
      .store(written + static_cast<std::uint32_t>(size), std::memory_order_release);
  return true;
}

bool RecordRing::WaitingForRoom(std::size_t size) {
  // Said before the look at the room, and the reader looks at it after it
  // has made room (Take): one of the two sees the other.
  Shared(counts_->writerWaiting).store(1, std::memory_order_seq_cst);
  const std::uint32_t used = Shared(counts_->written).load(std::memory_order_relaxed) -
                             Shared(counts_->read).load(std::memory_order_seq_cst);
  return used <= size_ && size_ - used >= kHeader + size;
}

void RecordRing::StopWaiting() {
  Shared(counts_->writerWaiting).store(0, std::memory_order_relaxed);
}

RecordRing::Taken RecordRing::Take(RingStream& stream, std::string& bytes) {
  if (broken_) return Taken::kBroken;
  const std::uint32_t used = Shared(counts_->written).load(std::memory_order_acquire) - read_;
  if (used == 0) return Taken::kNone;
  if (used > size_ || used < kHeader) {
    broken_ = true;
    return Taken::kBroken;
  }
  std::uint32_t header = 0;
  CopyOut(read_, &header, kHeader);
  // The length is checked and used from this local copy, so a later change to the shared bytes
  // cannot alter it. `used` is at least kHeader by now, so the subtraction below cannot wrap.
  const std::uint32_t length = header & ~kStreamBit;
  if (length == 0 || length > MaxRecord() || length > used - kHeader) {
    broken_ = true;
    return Taken::kBroken;
  }
  stream = (header & kStreamBit) != 0 ? RingStream::kErrors : RingStream::kOutput;
  bytes.resize(length);
  CopyOut(read_ + kHeader, bytes.data(), length);
  read_ += static_cast<std::uint32_t>(kHeader) + length;
  // The room made before the look at whether the writer waits for it.
  Shared(counts_->read).store(read_, std::memory_order_seq_cst);
  return Taken::kRecord;
}

bool RecordRing::WriterWaiting() const {
  return Shared(counts_->writerWaiting).load(std::memory_order_seq_cst) != 0;
}

std::uint32_t RecordRing::Pending() const {
  return Shared(counts_->written).load(std::memory_order_acquire) - read_;
}

}  // namespace vxq::host
