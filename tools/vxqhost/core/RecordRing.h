// A ring of records in memory that two processes map, one writing and one
// reading: how the worker hands the supervisor its output and what the host
// says on standard error (WorkerLink_win32.h). Each record is one stream's
// bytes, and the records come out in the order they went in, so that a
// macro's reason line never overtakes the line it is about.
//
// Through a Wine pipe every byte is copied into the Wine server and out
// again: some 220 MB a second, which a template of many refused macros
// meets in full (BENCHMARKS.md, "The host's own cost"). Here a byte is
// copied once into the ring and once out of it, and the processes speak
// through the system only to wake each other.
//
// The writer is the worker, where a plug-in runs: the reader trusts none of
// the ring's counts and lengths, and a ring they make no sense of is
// broken (Take says so) but never read outside its bytes. Portable: no
// <windows.h>; waking the other side is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::host {

// The two streams a record may carry.
enum class RingStream : std::uint32_t { kOutput = 0, kErrors = 1 };

// The counts both sides share, at the start of the shared memory; all zero
// before the first record. Each is read and written as a whole (atomically).
struct RingCounts {
  std::uint32_t written;        // bytes written since the start, modulo 2^32
  std::uint32_t read;           // bytes read since the start, modulo 2^32
  std::uint32_t writerWaiting;  // 1 while the writer waits for room
};

class RecordRing {
 public:
  static constexpr std::size_t kHeader = 4;

  // Over `counts` and the `size` bytes at `bytes`, a power of two of at
  // least 16.
  RecordRing(RingCounts* counts, char* bytes, std::uint32_t size);

  // The longest record: 64 KiB, or half the ring with its header. A longer
  // text goes as several.
  std::size_t MaxRecord() const;

  // The writer. Puts one record of `stream` with `bytes` (at most
  // MaxRecord() of them) when there is room for it; false, writing
  // nothing, when there is not.
  bool Put(RingStream stream, std::string_view bytes);
  // Says that the writer is about to wait for room, and whether there is
  // room for a record of `size` bytes after all (then it need not wait).
  // Either way StopWaiting() follows.
  bool WaitingForRoom(std::size_t size);
  void StopWaiting();

  // The reader.
  enum class Taken { kNone, kRecord, kBroken };
  // Takes the next record into `bytes` (replacing what it held) and its
  // stream, unless there is none, or unless the counts or the record's
  // length make no sense (the writer's memory was written over): then the
  // ring is of no more use.
  Taken Take(RingStream& stream, std::string& bytes);
  // Whether the writer said it waits for room (then the reader wakes it
  // after a Take).
  bool WriterWaiting() const;
  // How many bytes the written records hold now, as far as the counts say.
  std::uint32_t Pending() const;

 private:
  void CopyIn(std::uint32_t at, const void* from, std::size_t size);
  void CopyOut(std::uint32_t at, void* to, std::size_t size) const;

  RingCounts* counts_;
  char* bytes_;
  std::uint32_t size_;
  // The reader's own count of what it read: the shared one is the writer's
  // to see, not the reader's to trust.
  std::uint32_t read_ = 0;
  bool broken_ = false;
};

}  // namespace vxq::host
