// The hand-over of texts between the host's UTF-16 and the plug-in's 8-bit
// strings.
//
// Outward, `NewWideText` makes a WideText: the UTF-16 form of an 8-bit text
// in a block of the plug-in heap, NUL-terminated and followed by one more
// zero unit. Every text the plug-in hands out is its own (the description,
// the menu item, an answer of digits, a space and a day word), stored as
// Windows-1251 bytes, so it is converted from code page 1251 and not from
// the process's ANSI code page: the host sees the same Cyrillic under every
// ANSI code page (1252, 932, UTF-8, ...), and under 1251 nothing differs.
//
// Inward, `ReadHostText` turns a host's UTF-16 text into 8-bit text in the
// process's ANSI code page by the system's conversion, whatever its length;
// a character the code page lacks becomes what that conversion puts for it
// by default. The parameters are read in the ANSI code page because the
// lower-casing of the command and the locale's date separator are in it.
#pragma once

#include <cstddef>

#include "vxq_abi.h"

namespace vxq {

// The code page of the plug-in's own texts (Windows-1251).
inline constexpr unsigned kOwnTextCodePage = 1251;

// A new WideText holding `text`, Windows-1251 bytes (NUL-terminated; null
// reads as empty), or null when the text cannot be converted or the heap has
// no room. A text of n bytes gives n + 1 units and a block of n + 2.
VXQ_WideChar* NewWideText(const char* text) noexcept;

// The same for a text whose length is known: `text[0..length)` followed by
// its NUL.
VXQ_WideChar* NewWideText(const char* text, std::size_t length) noexcept;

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
  char* block;          // the plug-in block holding a long text, or null
  char shortText[256];  // room for a short text, the NUL included
};

// Converts `source` (null reads as the empty text) into `out`. False when
// the system cannot convert it or the heap has no room for it; `out` then
// holds nothing to release.
bool ReadHostText(const VXQ_WideChar* source, HostText& out) noexcept;

// Releases what `ReadHostText` took.
void ReleaseHostText(HostText& text) noexcept;

}  // namespace vxq
