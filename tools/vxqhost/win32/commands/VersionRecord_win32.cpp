/*
 * Reads a file's version resource in two steps, first its size and then the data into a buffer of
 * that size. One function lays out the whole record as text, the other gives just the file version
 * for a list row. Neither reports an error to its caller: a missing or unreadable record comes
 * back as text to show.
 */
#include "vxqhost/win32/commands/VersionRecord_win32.h"

#include <windows.h>

#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/VersionFunctions_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/LabelledRow.h"
#include "vxqhost/core/VersionResource.h"

namespace vxq::host {

std::u16string VersionRecord(const std::u16string& path) {
  const DWORD size = VersionInfoSize(W(path));
  if (size == 0) return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kNone));
  std::vector<BYTE> data(size);
  if (!ReadVersionInfo(W(path), size, data.data()))
    return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kUnreadable));

  return Say(Msg::kLabelVersionRecord) + u"\n" + DescribeVersionResource(data.data(), size);
}

std::u16string FileVersionOf(const std::u16string& path) {
  const DWORD size = VersionInfoSize(W(path));
  std::vector<BYTE> data(size);
  void* value = nullptr;
  UINT length = 0;
  // A size of 0 ends the test before the empty buffer is used, and a value shorter than the
  // structure is turned down before it is copied.
  if (size == 0 || !ReadVersionInfo(W(path), size, data.data()) ||
      !QueryVersionValue(data.data(), L"\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return Say(Msg::kNoVersionRecord);
  VS_FIXEDFILEINFO fixed;
  // Copied out because `value` points into the byte buffer.
  CopyMemory(&fixed, value, sizeof fixed);
  return Ascii(VersionQuad(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
}

}  // namespace vxq::host
