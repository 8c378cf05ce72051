/*
 * Walks a heap's entries under its lock, to find whether an address lies inside or to total its
 * busy blocks.
 */
#include "host/win32/Heap_win32.h"

namespace vxq::host {

bool InHeap(HANDLE heap, const void* pointer) {
  const auto* at = static_cast<const BYTE*>(pointer);
  bool inside = false;
  if (!HeapLock(heap)) return false;
  // HeapWalk starts from the first entry only when lpData is null.
  PROCESS_HEAP_ENTRY entry{};
  while (!inside && HeapWalk(heap, &entry)) {
    const auto* data = static_cast<const BYTE*>(entry.lpData);
    // The end is excluded: 16 bytes at 0x1000 hold 0x100F, not 0x1010.
    inside = data != nullptr && at >= data && at < data + entry.cbData;
    if ((entry.wFlags & PROCESS_HEAP_REGION) != 0)
      inside = inside || (at >= static_cast<const BYTE*>(entry.Region.lpFirstBlock) &&
                          at < static_cast<const BYTE*>(entry.Region.lpLastBlock));
  }
  HeapUnlock(heap);
  return inside;
}

HeapUse BusyBlocks(HANDLE heap) {
  HeapUse use;
  if (!HeapLock(heap)) return use;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    // Only busy blocks and regions count; free blocks add nothing.
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
      ++use.blocks;
      use.bytes += entry.cbData;
    } else if ((entry.wFlags & PROCESS_HEAP_REGION) != 0) {
      use.committed += entry.Region.dwCommittedSize;
    }
  }
  HeapUnlock(heap);
  return use;
}

}  // namespace vxq::host
