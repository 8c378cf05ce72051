// The names by which a program outside vxqpreview.exe finds its window and
// controls, as the window program and its test driver agree on them; the
// stand-in's copy, used only while tools/vxqpreview/win32/ControlIds.h is
// not in the tree. Portable, so that the driver includes it as it is.
#pragma once

namespace vxq::preview {

inline constexpr wchar_t kWindowClass[] = L"VxqPreviewWindow";

enum ControlId : int {
  kIdTemplate = 1001,
  kIdExpansion = 1002,
  kIdCopy = 1003,
  kIdFindings = 1004,
  kIdPlugins = 1005,
  kIdFolder = 1006,
  kIdFolderChoose = 1007,
  kIdMomentNow = 1008,
  kIdMoment = 1009,
  kIdLocale = 1010,
  kIdDateForm = 1011,
  kIdStatus = 1012,
};

}  // namespace vxq::preview
