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
int CheckWidth(const Metrics& m) { return m.line + m.em + m.now_text + m.em; }

// The date picker: its value and the drop-down button.
int MomentWidth(const Metrics& m) { return m.moment_text + 2 * m.em + m.line + m.em; }

int LabelColumn(const Metrics& m) {
  return std::max(m.moment_label_text, m.locale_label_text) + m.em;
}

// The width the block of settings keeps.
int SettingsWidth(const Metrics& m, const Spacing& s) {
  const int moment_row = LabelColumn(m) + CheckWidth(m) + s.gap + MomentWidth(m);
  const int locale_row = LabelColumn(m) + 36 * m.em;
  const int folder_row = 22 * m.em + s.gap + ButtonWidth(m, m.folder_text);
  return std::max({moment_row, locale_row, folder_row});
}

// The height of the block of settings: a label, three rows, the date form.
int SettingsHeight(const Metrics& m, const Spacing& s) {
  return m.line + s.half + s.row + s.gap + s.row + s.gap + s.row + s.half + m.line;
}

// The least widths and heights of the parts that stretch.
int MinimumColumn(const Metrics& m, const Spacing& s) {
  return std::max(24 * m.em, m.expansion_label_text + s.gap + ButtonWidth(m, m.copy_text));
}
int MinimumTopHeight(const Metrics& m, const Spacing& s) { return s.row + s.half + 4 * m.line; }
int MinimumFindingsHeight(const Metrics& m, const Spacing& s) {
  return m.line + s.half + 6 * m.line;
}
int MinimumPluginsWidth(const Metrics& m) { return 30 * m.em; }

// A label of one line, centred in a row of `row` pixels from `top`.
Rect LabelIn(int left, int top, int right, int row, int line) {
  const int top_of_text = top + (row - line) / 2;
  return {left, top_of_text, right, top_of_text + line};
}

}  // namespace

int RowHeight(const Metrics& metrics) {
  // 23 pixels for the 15 of a 9-point line at 96 DPI, as Windows' own
  // dialogs have: the text, 3 pixels above and below it, the border.
  return metrics.line + (metrics.line + 1) / 2 + 1;
}

Size MinimumClientSize(const Metrics& m) {
  const Spacing s = SpacingOf(m);
  const int top_row = 2 * MinimumColumn(m, s) + s.gap;
  const int bottom_row = MinimumPluginsWidth(m) + s.gap + SettingsWidth(m, s);
  const int width = 2 * s.margin + std::max(top_row, bottom_row);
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
  const int block_bottom = y1 - m.line - s.gap;
  const int block_top = block_bottom - SettingsHeight(m, s);
  const int settings_left = x1 - SettingsWidth(m, s);
  const int plugins_right = settings_left - s.gap;
  l[Part::kPluginsLabel] = {x0, block_top, plugins_right, block_top + m.line};
  l[Part::kPlugins] = {x0, block_top + m.line + s.half, plugins_right, block_bottom};

  int y = block_top;
  l[Part::kFolderLabel] = {settings_left, y, x1, y + m.line};
  y += m.line + s.half;
  const int folder_button = x1 - ButtonWidth(m, m.folder_text);
  l[Part::kFolder] = {settings_left, y, folder_button - s.gap, y + s.row};
  l[Part::kFolderChoose] = {folder_button, y, x1, y + s.row};
  y += s.row + s.gap;
  const int fields_left = settings_left + LabelColumn(m);
  l[Part::kMomentLabel] = LabelIn(settings_left, y, fields_left - s.half, s.row, m.line);
  const int check_right = fields_left + CheckWidth(m);
  l[Part::kMomentNow] = {fields_left, y, check_right, y + s.row};
  l[Part::kMoment] = {check_right + s.gap, y, std::min(x1, check_right + s.gap + MomentWidth(m)),
                      y + s.row};
  y += s.row + s.gap;
  l[Part::kLocaleLabel] = LabelIn(settings_left, y, fields_left - s.half, s.row, m.line);
  l[Part::kLocale] = {fields_left, y, x1, y + s.row};
  y += s.row + s.half;
  l[Part::kDateForm] = {fields_left, y, x1, y + m.line};

  // The template and the expansion side by side, the findings under them,
  // sharing what is left.
  const int room = block_top - s.gap - y0 - s.gap;
  const int top_height = std::max(MinimumTopHeight(m, s),
                                  std::min(room * 11 / 20, room - MinimumFindingsHeight(m, s)));
  const int top_bottom = y0 + top_height;
  const int middle = x0 + (x1 - x0 - s.gap) / 2;
  const int right_left = middle + s.gap;
  l[Part::kTemplateLabel] = LabelIn(x0, y0, middle, s.row, m.line);
  l[Part::kTemplate] = {x0, y0 + s.row + s.half, middle, top_bottom};
  const int copy_left = x1 - ButtonWidth(m, m.copy_text);
  l[Part::kExpansionLabel] = LabelIn(right_left, y0, copy_left - s.gap, s.row, m.line);
  l[Part::kCopy] = {copy_left, y0, x1, y0 + s.row};
  l[Part::kExpansion] = {right_left, y0 + s.row + s.half, x1, top_bottom};

  const int findings_top = top_bottom + s.gap;
  l[Part::kFindingsLabel] = {x0, findings_top, x1, findings_top + m.line};
  l[Part::kFindings] = {x0, findings_top + m.line + s.half, x1, block_top - s.gap};
  return l;
}

}  // namespace vxq::preview
