#include "PluginHeap_win32.h"

#include <windows.h>

namespace vxq {
namespace {

// Written only while the loader holds its lock (load and unload), read-only
// in between.
HANDLE g_heap = nullptr;

}  // namespace

bool StartPluginHeap() noexcept {
  // Growable, no initial commit beyond one page, serialised (no
  // HEAP_NO_SERIALIZE), no exceptions raised on failure.
  g_heap = HeapCreate(0, 0, 0);
  return g_heap != nullptr;
}

void StopPluginHeap() noexcept {
  if (g_heap != nullptr) HeapDestroy(g_heap);
  g_heap = nullptr;
}

void* AllocatePluginBlock(std::size_t bytes) noexcept { return HeapAlloc(g_heap, 0, bytes); }

void FreePluginBlock(void* block) noexcept {
  if (block != nullptr) HeapFree(g_heap, 0, block);
}

bool IsLivePluginBlock(const void* block) noexcept {
  return block != nullptr && HeapValidate(g_heap, 0, block);
}

void ReleasePluginBlock(void* block) noexcept {
  if (IsLivePluginBlock(block)) FreePluginBlock(block);
}

}  // namespace vxq
