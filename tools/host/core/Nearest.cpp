/*
 * Scores a word against known spellings by edit distance and gives back the index of the closest
 * one within two edits.
 */
#include "host/core/Nearest.h"

#include <algorithm>
#include <vector>

#include "host/core/AsciiCase.h"

namespace vxq::host {

std::size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  // The optimal string alignment distance, three rows of the usual table.
  const std::size_t n = b.size();
  std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);
  for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // A swap of neighbours costs one edit on top of the row two above: "ab" to "ba" is 1 here,
      // where two substitutions would make 2.
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // After both swaps previous holds the row just filled and before the one above it; current
    // gets a stale row, which the next pass overwrites from cell 0 on.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[n];
}

std::optional<std::size_t> Nearest(std::u16string_view word,
                                   std::span<const std::u16string_view> candidates) {
  constexpr std::size_t kMostEdits = 2;
  std::optional<std::size_t> best;
  std::size_t bestDistance = kMostEdits + 1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::size_t distance = EditDistance(word, candidates[i]);
    // Case is ignored, so "EXTRN" against "extrn" ends here with nothing, even if an earlier
    // candidate was near.
    if (distance == 0) return std::nullopt;
    if (distance < bestDistance && distance < word.size()) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace vxq::host
