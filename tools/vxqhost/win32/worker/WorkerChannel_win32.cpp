// The worker's output channel; see WorkerChannel_win32.h.
#include "vxqhost/win32/worker/WorkerChannel_win32.h"

namespace vxq::host {

namespace {

ChannelBlock* MapBlock(HANDLE mapping) {
  return static_cast<ChannelBlock*>(
      MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(ChannelBlock)));
}

HANDLE InheritableEvent() {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateEventW(&inherited, FALSE, FALSE, nullptr);  // auto-reset
}

// The worker's channel (AttachChannel).
ChannelBlock* g_block = nullptr;
std::optional<RecordRing> g_ring;

}  // namespace

ChannelReader::~ChannelReader() {
  if (block_ != nullptr) UnmapViewOfFile(block_);
}

bool ChannelReader::Create(bool errorsHere) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                    sizeof(ChannelBlock), nullptr));
  if (!mapping_) return false;
  written_.reset(InheritableEvent());
  room_.reset(InheritableEvent());
  if (!written_ || !room_) return false;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                       supervisor_.put(), SYNCHRONIZE, TRUE, 0))
    return false;
  block_ = MapBlock(mapping_.get());
  if (block_ == nullptr) return false;
  // A new mapping is all zeros: the counts start at none.
  block_->written = written_.get();
  block_->room = room_.get();
  block_->supervisor = supervisor_.get();
  block_->errorsHere = errorsHere ? 1 : 0;
  ring_.emplace(&block_->counts, block_->ring, ChannelBlock::kRingBytes);
  return true;
}

bool AttachChannel(HANDLE mapping) {
  ChannelBlock* const block = MapBlock(mapping);
  if (block == nullptr) return false;
  // Handles of this process, now not handed on to any process a plug-in
  // starts.
  for (const HANDLE handle : {mapping, block->written, block->room, block->supervisor})
    if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0)) {
      UnmapViewOfFile(block);
      return false;
    }
  g_block = block;
  g_ring.emplace(&block->counts, block->ring, ChannelBlock::kRingBytes);
  return true;
}

bool HasChannel() { return g_block != nullptr; }

bool ErrorsToChannel() { return g_block != nullptr && g_block->errorsHere != 0; }

bool SendToChannel(RingStream stream, std::string_view bytes) {
  if (!g_ring) return false;
  // The supervisor is woken once for the records put, not for each: it
  // takes all there are when it wakes.
  bool put = false;
  while (!bytes.empty()) {
    const std::string_view record = bytes.substr(0, g_ring->MaxRecord());
    if (g_ring->Put(stream, record)) {
      bytes.remove_prefix(record.size());
      put = true;
      continue;
    }
    // Full: the supervisor is told of what is there, and waited for.
    if (put) SetEvent(g_block->written);
    put = false;
    const HANDLE waits[] = {g_block->room, g_block->supervisor};
    while (!g_ring->WaitingForRoom(record.size())) {
      const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kChannelLookMs);
      if (woke == WAIT_OBJECT_0 + 1) {  // the supervisor has ended
        g_ring->StopWaiting();
        return false;
      }
      if (woke == WAIT_FAILED) Sleep(kChannelLookMs);  // a handle a plug-in closed
    }
    g_ring->StopWaiting();
  }
  if (put) SetEvent(g_block->written);
  return true;
}

}  // namespace vxq::host
