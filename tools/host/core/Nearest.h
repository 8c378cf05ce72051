// The nearest spelling of a word among the ones a program knows, for
// "did you mean ...?". Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vxq::host {

// The edit distance of `a` and `b` with ASCII letters compared without
// regard to case: the fewest insertions, deletions, substitutions and
// swaps of two neighbours that make one of the other.
std::size_t EditDistance(std::u16string_view a, std::u16string_view b);

// The candidate nearest to `word` when it is near enough to be a slip of
// the keyboard: at most two edits, and fewer edits than the word has
// characters (so "ab" is not near "xy"). The first of equally near ones;
// nothing when none is near or when `word` is one of them already.
std::optional<std::size_t> Nearest(std::u16string_view word,
                                   std::span<const std::u16string_view> candidates);

}  // namespace vxq::host
