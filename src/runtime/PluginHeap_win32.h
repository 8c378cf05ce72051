// The plug-in's own heap: every block the plug-in hands to a host, and every
// buffer too large for the stack, comes from it. It is created when the
// module is loaded and destroyed as a whole when it is unloaded, so nothing
// the plug-in allocated outlives the module. The heap serialises its own
// work, so a host may call the exports from several threads at once.
#pragma once

#include <cstddef>

namespace vxq {

// Called by the module's start-up only.
bool StartPluginHeap() noexcept;
void StopPluginHeap() noexcept;

// A block of `bytes` bytes, or null when the heap cannot supply one.
void* AllocatePluginBlock(std::size_t bytes) noexcept;

// Gives back a block the plug-in itself allocated and still holds; null is
// ignored.
void FreePluginBlock(void* block) noexcept;

// True when `block` is a block of the plug-in heap that is allocated now.
bool IsLivePluginBlock(const void* block) noexcept;

// Gives back a block a host hands in. Null, and anything that is not a live
// block of the plug-in heap (a host's own pointer, a block already given
// back), is ignored.
void ReleasePluginBlock(void* block) noexcept;

}  // namespace vxq
