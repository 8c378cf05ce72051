#include "vxqpreview/core/Layout.h"

#include <algorithm>

namespace vxq::preview {
namespace {

// The spacing, from the font so that it scales with the DPI and the
// user's text size: a margin of one and a half average characters around
// the window, one between controls, half of one between a label and its
// control.
struct Spacing {
  int margin, gap, half, row;
};

Spacing SpacingOf(const Metrics& m) {
  const int em = std::max(m.em, 1);
  return {em + em / 2, em, std::max(em / 2, 1), RowHeight(m)};
}

// A push button: its text with room on both sides, never narrower than the
// usual 75 pixels at 96 DPI (eleven average characters).
int ButtonWidth(const Metrics& m, int text) { return std::max(text + 4 * m.em, 11 * m.em); }

// A check box: the box (a line square), a gap, the text.
int CheckWidth(const Metrics& m) { return m.line + m.em + m.nowText + m.em; }

// The date picker: its value and the drop-down button.
int MomentWidth(const Metrics& m) { return m.momentText + 2 * m.em + m.line + m.em; }

int LabelColumn(const Metrics& m) { return std::max(m.momentLabelText, m.localeLabelText) + m.em; }

// The width the block of settings keeps.
int SettingsWidth(const Metrics& m, const Spacing& s) {
  const int momentRow = LabelColumn(m) + CheckWidth(m) + s.gap + MomentWidth(m);
  const int localeRow = LabelColumn(m) + 36 * m.em;
  const int folderRow = 22 * m.em + s.gap + ButtonWidth(m, m.folderText);
  return std::max({momentRow, localeRow, folderRow});
}

// The height of the block of settings: a label, three rows, the date form.
int SettingsHeight(const Metrics& m, const Spacing& s) {
  return m.line + s.half + s.row + s.gap + s.row + s.gap + s.row + s.half + m.line;
}

// The least widths and heights of the parts that stretch.
int MinimumColumn(const Metrics& m, const Spacing& s) {
  return std::max(24 * m.em, m.expansionLabelText + s.gap + ButtonWidth(m, m.copyText));
}
int MinimumTopHeight(const Metrics& m, const Spacing& s) { return s.row + s.half + 4 * m.line; }
int MinimumFindingsHeight(const Metrics& m, const Spacing& s) {
  return m.line + s.half + 6 * m.line;
}
int MinimumPluginsWidth(const Metrics& m) { return 30 * m.em; }

// A label of one line, centred in a row of `row` pixels from `top`.
Rect LabelIn(int left, int top, int right, int row, int line) {
  const int topOfText = top + (row - line) / 2;
  return {left, topOfText, right, topOfText + line};
}

}  // namespace

int RowHeight(const Metrics& metrics) {
  // 23 pixels for the 15 of a 9-point line at 96 DPI, as Windows' own
  // dialogs have: the text, 3 pixels above and below it, the border.
  return metrics.line + (metrics.line + 1) / 2 + 1;
}

Size MinimumClientSize(const Metrics& m) {
  const Spacing s = SpacingOf(m);
  const int topRow = 2 * MinimumColumn(m, s) + s.gap;
  const int bottomRow = MinimumPluginsWidth(m) + s.gap + SettingsWidth(m, s);
  const int width = 2 * s.margin + std::max(topRow, bottomRow);
  const int height = 2 * s.margin + MinimumTopHeight(m, s) + s.gap + MinimumFindingsHeight(m, s) +
                     s.gap + SettingsHeight(m, s) + s.gap + m.line;
  return {width, height};
}

Layout LayOut(Size client, const Metrics& m) {
  const Spacing s = SpacingOf(m);
  const Size least = MinimumClientSize(m);
  const int width = std::max(client.width, least.width);
  const int height = std::max(client.height, least.height);
  const int x0 = s.margin, x1 = width - s.margin;
  const int y0 = s.margin, y1 = height - s.margin;
  Layout l;

  // The status line at the foot.
  l[Part::kStatus] = {x0, y1 - m.line, x1, y1};

  // The plug-ins and the settings above it.
  const int blockBottom = y1 - m.line - s.gap;
  const int blockTop = blockBottom - SettingsHeight(m, s);
  const int settingsLeft = x1 - SettingsWidth(m, s);
  const int pluginsRight = settingsLeft - s.gap;
  l[Part::kPluginsLabel] = {x0, blockTop, pluginsRight, blockTop + m.line};
  l[Part::kPlugins] = {x0, blockTop + m.line + s.half, pluginsRight, blockBottom};

  int y = blockTop;
  l[Part::kFolderLabel] = {settingsLeft, y, x1, y + m.line};
  y += m.line + s.half;
  const int folderButton = x1 - ButtonWidth(m, m.folderText);
  l[Part::kFolder] = {settingsLeft, y, folderButton - s.gap, y + s.row};
  l[Part::kFolderChoose] = {folderButton, y, x1, y + s.row};
  y += s.row + s.gap;
  const int fieldsLeft = settingsLeft + LabelColumn(m);
  l[Part::kMomentLabel] = LabelIn(settingsLeft, y, fieldsLeft - s.half, s.row, m.line);
  const int checkRight = fieldsLeft + CheckWidth(m);
  l[Part::kMomentNow] = {fieldsLeft, y, checkRight, y + s.row};
  // The picker ends where the folder's button and the locale's list end.
  l[Part::kMoment] = {checkRight + s.gap, y, x1, y + s.row};
  y += s.row + s.gap;
  l[Part::kLocaleLabel] = LabelIn(settingsLeft, y, fieldsLeft - s.half, s.row, m.line);
  l[Part::kLocale] = {fieldsLeft, y, x1, y + s.row};
  y += s.row + s.half;
  l[Part::kDateForm] = {fieldsLeft, y, x1, y + m.line};

  // The template and the expansion side by side, the findings under them,
  // sharing what is left.
  const int room = blockTop - s.gap - y0 - s.gap;
  const int topHeight = std::max(MinimumTopHeight(m, s),
                                 std::min(room * 11 / 20, room - MinimumFindingsHeight(m, s)));
  const int topBottom = y0 + topHeight;
  const int middle = x0 + (x1 - x0 - s.gap) / 2;
  const int rightLeft = middle + s.gap;
  l[Part::kTemplateLabel] = LabelIn(x0, y0, middle, s.row, m.line);
  l[Part::kTemplate] = {x0, y0 + s.row + s.half, middle, topBottom};
  const int copyLeft = x1 - ButtonWidth(m, m.copyText);
  l[Part::kExpansionLabel] = LabelIn(rightLeft, y0, copyLeft - s.gap, s.row, m.line);
  l[Part::kCopy] = {copyLeft, y0, x1, y0 + s.row};
  l[Part::kExpansion] = {rightLeft, y0 + s.row + s.half, x1, topBottom};

  const int findingsTop = topBottom + s.gap;
  l[Part::kFindingsLabel] = {x0, findingsTop, x1, findingsTop + m.line};
  l[Part::kFindings] = {x0, findingsTop + m.line + s.half, x1, blockTop - s.gap};
  return l;
}

}  // namespace vxq::preview
