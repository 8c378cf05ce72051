#include "host/win32/WideTextReader_win32.h"

#include <windows.h>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The end of the readable stretch of memory that `at` lies in, or null when
// `at` itself is not readable.
const BYTE* ReadableEnd(const BYTE* at) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(at, &region, sizeof region) != sizeof region) return nullptr;
  if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 ||
      (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
    return nullptr;
  return static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
}

}  // namespace

bool ReadWideText(const VXQ_WideChar* text, std::u16string& out, std::u16string& fault) {
  out.clear();
  if (text == nullptr) {
    fault = Say(Msg::kNullPointer);
    return false;
  }
  if (reinterpret_cast<UINT_PTR>(text) % 2 != 0) {
    fault = Say(Msg::kOddAddress);
    return false;
  }
  // Regions start and end at page boundaries, which are even, so a unit at
  // an even address never straddles two of them.
  // The text is taken into `out` once its NUL is found, or its stretch of
  // readable memory ends.
  const auto* at = reinterpret_cast<const BYTE*>(text);
  const BYTE* end = nullptr;
  const auto* from = reinterpret_cast<const char16_t*>(text);
  std::size_t taken = 0;  // units in `out`
  for (std::size_t units = 0;; ++units, at += 2) {
    if (at >= end) {
      out.append(from + taken, units - taken);
      taken = units;
      if ((end = ReadableEnd(at)) == nullptr) {
        fault = units == 0 ? Say(Msg::kUnreadableMemory)
                           : Say(Msg::kNoNulBefore, {Ascii(std::to_string(units))});
        return false;
      }
    }
    VXQ_WideChar unit;
    CopyMemory(&unit, at, sizeof unit);
    if (unit == 0) {
      out.append(from + taken, units - taken);
      return true;
    }
    if (units == kLongestWideText) {  // no NUL after the longest text
      fault = Say(Msg::kLongerThanTaken, {Ascii(std::to_string(kLongestWideText))});
      return false;
    }
  }
}

}  // namespace vxq::host
