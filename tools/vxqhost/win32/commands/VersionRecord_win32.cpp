#include "vxqhost/win32/commands/VersionRecord_win32.h"

#include <windows.h>

#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/LabelledRow.h"
#include "vxqhost/core/VersionResource.h"

namespace vxq::host {

std::u16string VersionRecord(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  if (size == 0) return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kNone));
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(W(path), 0, size, data.data()))
    return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kUnreadable));

  return Say(Msg::kLabelVersionRecord) + u"\n" + DescribeVersionResource(data.data(), size);
}

std::u16string FileVersionOf(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  std::vector<BYTE> data(size);
  void* value = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(W(path), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return Say(Msg::kNoVersionRecord);
  VS_FIXEDFILEINFO fixed;
  CopyMemory(&fixed, value, sizeof fixed);
  return Ascii(VersionQuad(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
}

}  // namespace vxq::host
