// The hand-over of texts between the host's UTF-16 and the plug-in's 8-bit
// strings in the process's ANSI code page.
//
// Outward, `NewWideText` makes a WideText: the UTF-16 form of an 8-bit text
// in a block of the plug-in heap, NUL-terminated and followed by one more
// zero unit. Inward, `ReadHostText` turns a host's UTF-16 text into 8-bit
// text by the system's conversion, whatever its length; a character the code
// page lacks becomes what that conversion puts for it by default.
#pragma once

#include <cstddef>

#include "vxq_abi.h"

namespace vxq {

// A new WideText holding `text` (NUL-terminated; null reads as empty), or
// null when the text cannot be converted or the heap has no room.
VXQ_WideChar* NewWideText(const char* text) noexcept;

// `NewWideText(text)` when `wanted`, null otherwise.
VXQ_WideChar* NewWideTextIf(const char* text, bool wanted) noexcept;

// Gives a WideText back to the plug-in heap; null and foreign pointers are
// passed over.
void ReleaseWideText(VXQ_WideChar* text) noexcept;

// A host text as 8-bit text: `text[0..length)` followed by a NUL, writable.
// Short texts live in the record itself, longer ones in a plug-in block.
struct HostText {
  char* text;
  std::size_t length;
  char* block;        // the plug-in block holding a long text, or null
  char shortText[256];  // room for a short text, the NUL included
};

// Converts `source` (null reads as the empty text) into `out`. False when
// the system cannot convert it or the heap has no room for it; `out` then
// holds nothing to release.
bool ReadHostText(const VXQ_WideChar* source, HostText& out) noexcept;

// Releases what `ReadHostText` took.
void ReleaseHostText(HostText& text) noexcept;

}  // namespace vxq
