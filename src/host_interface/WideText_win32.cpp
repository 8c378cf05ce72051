#include "WideText_win32.h"

#include <windows.h>

#include "../runtime/PluginHeap_win32.h"

namespace vxq {

static_assert(sizeof(VXQ_WideChar) == sizeof(WCHAR), "UTF-16 units on both sides");

VXQ_WideChar* NewWideText(const char* text, std::size_t length) noexcept {
  // Windows-1251 is a one-byte code page: every byte is one UTF-16 unit, so
  // the size is known without a first conversion that only measures. n: the
  // units of the text, its terminating NUL counted.
  if (length > 0x7FFFFFF0) return nullptr;
  const int n = static_cast<int>(length) + 1;
  // One unit more than the text needs: the block always ends in two zero
  // units, whatever the conversion wrote.
  auto* const block =
      static_cast<WCHAR*>(AllocatePluginBlock((static_cast<std::size_t>(n) + 1) * sizeof(WCHAR)));
  if (block == nullptr) return nullptr;
  const int m = MultiByteToWideChar(kOwnTextCodePage, 0, text, n, block, n);
  block[m > 0 ? m : 0] = L'\0';
  if (m <= 0) {
    FreePluginBlock(block);
    return nullptr;
  }
  return reinterpret_cast<VXQ_WideChar*>(block);
}

VXQ_WideChar* NewWideText(const char* text) noexcept {
  if (text == nullptr) text = "";
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return NewWideText(text, length);
}

VXQ_WideChar* NewWideTextIf(const char* text, bool wanted) noexcept {
  return wanted ? NewWideText(text) : nullptr;
}

void ReleaseWideText(VXQ_WideChar* text) noexcept { ReleasePluginBlock(text); }

bool ReadHostText(const VXQ_WideChar* source, HostText& out) noexcept {
  out.block = nullptr;
  out.text = out.shortText;
  out.length = 0;
  out.shortText[0] = '\0';
  if (source == nullptr) return true;

  const auto* const wide = reinterpret_cast<const WCHAR*>(source);
  // Most parameter texts are short: try the record's own room first.
  int written = WideCharToMultiByte(CP_ACP, 0, wide, -1, out.shortText, sizeof out.shortText,
                                    nullptr, nullptr);
  if (written == 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    out.block = static_cast<char*>(AllocatePluginBlock(static_cast<std::size_t>(size)));
    if (out.block == nullptr) return false;
    written = WideCharToMultiByte(CP_ACP, 0, wide, -1, out.block, size, nullptr, nullptr);
    if (written <= 0) {
      ReleaseHostText(out);
      return false;
    }
    out.text = out.block;
  }
  out.length = static_cast<std::size_t>(written - 1);  // the NUL is counted
  return true;
}

void ReleaseHostText(HostText& text) noexcept {
  FreePluginBlock(text.block);
  text.block = nullptr;
  text.text = text.shortText;
  text.length = 0;
}

}  // namespace vxq
