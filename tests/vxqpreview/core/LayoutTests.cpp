// The layout of the window: at the minimum size and at larger ones, for
// the fonts of several DPIs and both languages' texts, every control lies
// inside the client area, has room, and overlaps no other.
#include <gtest/gtest.h>

#include <string>

#include "vxqpreview/core/Layout.h"

namespace vxq::preview {
namespace {

// Measures as the window takes them from its font: 9-point Segoe UI at
// 96, 144 and 192 DPI, with the widths of the Russian texts (the longer)
// and of the English ones, and a large font of a user who asked for one.
const Metrics kFonts[] = {
    {15, 7, 71, 47, 46, 86, 45, 60, 98},       // 96 DPI, Russian
    {15, 7, 31, 47, 24, 50, 42, 61, 98},       // 96 DPI, English
    {23, 10, 106, 70, 69, 129, 68, 90, 147},   // 144 DPI, Russian
    {30, 14, 142, 94, 92, 172, 90, 120, 196},  // 192 DPI, Russian
    {40, 17, 190, 125, 123, 230, 120, 160, 261},
};

std::string Name(std::size_t part) { return "part " + std::to_string(part); }

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void ExpectTidy(const Layout& layout, Size client, const Metrics& m) {
  for (std::size_t i = 0; i < kPartCount; ++i) {
    const Rect& r = layout.rects[i];
    EXPECT_GE(r.left, 0) << Name(i);
    EXPECT_GE(r.top, 0) << Name(i);
    EXPECT_LE(r.right, client.width) << Name(i);
    EXPECT_LE(r.bottom, client.height) << Name(i);
    // Room for a line of text at least, and for the widest of its words.
    EXPECT_GE(r.Height(), m.line) << Name(i);
    EXPECT_GE(r.Width(), 2 * m.em) << Name(i);
    for (std::size_t j = i + 1; j < kPartCount; ++j)
      EXPECT_FALSE(Overlap(r, layout.rects[j])) << Name(i) << " and " << Name(j);
  }
  // Texts fit their controls.
  EXPECT_GE(layout[Part::kCopy].Width(), m.copyText + 2 * m.em);
  EXPECT_GE(layout[Part::kFolderChoose].Width(), m.folderText + 2 * m.em);
  EXPECT_GE(layout[Part::kMomentNow].Width(), m.nowText + m.line);
  EXPECT_GE(layout[Part::kMomentLabel].Width(), m.momentLabelText);
  EXPECT_GE(layout[Part::kLocaleLabel].Width(), m.localeLabelText);
  EXPECT_GE(layout[Part::kExpansionLabel].Width(), m.expansionLabelText);
  EXPECT_GE(layout[Part::kMoment].Width(), m.momentText + m.line);
  // The edits show a few lines, the lists a few rows.
  EXPECT_GE(layout[Part::kTemplate].Height(), 4 * m.line);
  EXPECT_GE(layout[Part::kFindings].Height(), 5 * m.line);
  EXPECT_GE(layout[Part::kPlugins].Height(), 4 * m.line);
}

TEST(Layout, NothingOverlapsOrLeavesTheWindowFromTheMinimumSizeUp) {
  for (const Metrics& m : kFonts) {
    const Size least = MinimumClientSize(m);
    const Size sizes[] = {least,
                          {least.width + 1, least.height + 1},
                          {least.width + 37, least.height},
                          {least.width, least.height + 53},
                          {1184, 790},  // a 1200x850 screen's window, less its frame
                          {3000, 2000}};
    for (const Size size : sizes) {
      if (size.width < least.width || size.height < least.height) continue;
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " at line " +
                   std::to_string(m.line));
      ExpectTidy(LayOut(size, m), size, m);
    }
  }
}

TEST(Layout, TheMinimumSizeScalesWithTheFontAndBelowItNothingMoves) {
  const Size small = MinimumClientSize(kFonts[0]);
  const Size large = MinimumClientSize(kFonts[3]);
  EXPECT_GT(large.width, small.width * 3 / 2);
  EXPECT_GT(large.height, small.height * 3 / 2);
  // A 96-DPI minimum that a small laptop screen holds.
  EXPECT_LE(small.width, 1024);
  EXPECT_LE(small.height, 700);
  const Layout atLeast = LayOut(small, kFonts[0]);
  const Layout below = LayOut({small.width / 2, 10}, kFonts[0]);
  for (std::size_t i = 0; i < kPartCount; ++i) {
    EXPECT_EQ(below.rects[i].left, atLeast.rects[i].left) << Name(i);
    EXPECT_EQ(below.rects[i].bottom, atLeast.rects[i].bottom) << Name(i);
  }
}

TEST(Layout, WhatTheWindowGainsGoesToTheTextsAndLists) {
  const Metrics& m = kFonts[0];
  const Size least = MinimumClientSize(m);
  const Layout small = LayOut(least, m);
  const Layout wide = LayOut({least.width + 400, least.height + 300}, m);
  EXPECT_EQ(wide[Part::kTemplate].Width(), small[Part::kTemplate].Width() + 200);
  EXPECT_GT(wide[Part::kTemplate].Height(), small[Part::kTemplate].Height());
  EXPECT_GT(wide[Part::kFindings].Height(), small[Part::kFindings].Height());
  EXPECT_EQ(wide[Part::kPlugins].Width(), small[Part::kPlugins].Width() + 400);
  // The settings keep their size, at the right-hand side.
  EXPECT_EQ(wide[Part::kLocale].Width(), small[Part::kLocale].Width());
  EXPECT_EQ(least.width + 400 - wide[Part::kFolderChoose].right,
            least.width - small[Part::kFolderChoose].right);
  // The status line stays at the foot.
  EXPECT_EQ(least.height + 300 - wide[Part::kStatus].bottom,
            least.height - small[Part::kStatus].bottom);
}

}  // namespace
}  // namespace vxq::preview
