// Where every control of the window goes for a client size. Portable: no
// <windows.h>; the window measures its font and texts, this computes the
// rectangles, and the tests check that nothing overlaps.
//
//   +--------------------------------------------------------------+
//   | Template:                     | Expansion:          [Copy]   |
//   | [template                   ] | [expansion                ]  |
//   | Findings:                                                    |
//   | [findings: line, column, what                             ]  |
//   | Plug-ins in the folder:       | Plug-ins' folder:            |
//   | [plug-ins: file, id, name,  ] | [folder        ] [Folder...] |
//   | [          version          ] | Moment: [x] Now [dd.MM.yyyy] |
//   |                               | Locale: [locale           v] |
//   |                               |         date form in words   |
//   | status                                                       |
//   +--------------------------------------------------------------+
//
// The template, the expansion and the findings take what the size leaves
// (the top row 11/20 of it, the findings the rest); the block of settings
// keeps the width its texts need, the plug-ins' list the rest of its row.
// Below the minimum size the rectangles are those of the minimum size: the
// window never gets smaller (WM_GETMINMAXINFO).
#pragma once

#include <array>
#include <cstddef>

namespace vxq::preview {

// Pixels of the client area; right and bottom are outside the rectangle.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct Size {
  int width = 0, height = 0;
};

// What the window measured in its font, all in pixels at its DPI.
struct Metrics {
  int line = 15;  // the height of a line of text (tmHeight + tmExternalLeading)
  int em = 7;     // the average character width (tmAveCharWidth)
  // The widths of texts as the font draws them (GetTextExtentPoint32),
  // without any border or padding:
  int copyText = 0;            // the Copy button's
  int folderText = 0;          // the Folder... button's
  int nowText = 0;             // the Now check box's
  int momentLabelText = 0;     // "Moment:"
  int localeLabelText = 0;     // "Locale:"
  int expansionLabelText = 0;  // "Expansion:"
  int momentText = 0;          // "88.88.8888 88:88", the date picker's widest value
};

enum class Part : std::size_t {
  kTemplateLabel,
  kTemplate,
  kExpansionLabel,
  kExpansion,
  kCopy,
  kFindingsLabel,
  kFindings,
  kPluginsLabel,
  kPlugins,
  kFolderLabel,
  kFolder,
  kFolderChoose,
  kMomentLabel,
  kMomentNow,
  kMoment,
  kLocaleLabel,
  kLocale,
  kDateForm,
  kStatus,
  kCount
};
inline constexpr std::size_t kPartCount = static_cast<std::size_t>(Part::kCount);

struct Layout {
  std::array<Rect, kPartCount> rects;
  const Rect& operator[](Part part) const { return rects[static_cast<std::size_t>(part)]; }
  Rect& operator[](Part part) { return rects[static_cast<std::size_t>(part)]; }
};

// The height of a one-line control (an edit, a button, a closed combo box)
// for a line of text `line` pixels high: the text, its padding and border.
int RowHeight(const Metrics& metrics);

// The smallest client area at which every control has its room.
Size MinimumClientSize(const Metrics& metrics);

// The rectangles for a client area of `client` (at least the minimum).
Layout LayOut(Size client, const Metrics& metrics);

}  // namespace vxq::preview
