/*
 * Turns an export directory into text, one row per address in use. The directory and its three
 * arrays are bounds-checked as a whole before they are read, so the small readers below check
 * nothing themselves, while each name is checked when it is fetched.
 */
#include "vxqhost/core/ExportTable.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/ImageBytes.h"
#include "vxqhost/core/LabelledRow.h"

namespace vxq::host {

namespace {

// IMAGE_EXPORT_DIRECTORY: its size and where its fields lie.
constexpr std::uint64_t kDirectorySize = 40;
enum DirectoryField : std::uint32_t {
  kName = 12,
  kBase = 16,
  kNumberOfFunctions = 20,
  kNumberOfNames = 24,
  kAddressOfFunctions = 28,
  kAddressOfNames = 32,
  kAddressOfNameOrdinals = 36,
};

}  // namespace

std::u16string DescribeExportTable(const std::uint8_t* image, std::uint64_t imageSize,
                                   std::uint32_t directoryRva) {
  auto inImage = [imageSize](std::uint32_t rva, std::uint64_t bytes) {
    // Comparing with the bytes left avoids a sum that could wrap, and the first test keeps the
    // subtraction from going below zero.
    return rva < imageSize && bytes <= imageSize - rva;
  };
  // A NUL-terminated name inside the image.
  const std::string outside = EncodeUtf8(Say(Msg::kOutsideImage));
  // The view points into the image or into `outside`, so both must outlive it. A name without a
  // NUL stops at the image's end.
  auto nameAt = [&](std::uint32_t rva) -> std::string_view {
    if (!inImage(rva, 1)) return outside;
    const auto* name = reinterpret_cast<const char*>(image + rva);
    return std::string_view(name, strnlen(name, static_cast<std::size_t>(imageSize - rva)));
  };
  if (!inImage(directoryRva, kDirectorySize))
    return Row(Say(Msg::kLabelExportTable), Say(Msg::kOutsideImage));
  auto field = [&](DirectoryField which) {
    return ReadAt<std::uint32_t>(image, std::uint64_t{directoryRva} + which);
  };
  const std::uint32_t count = field(kNumberOfFunctions);
  const std::uint32_t named = field(kNumberOfNames);
  const std::uint32_t functions = field(kAddressOfFunctions);
  const std::uint32_t names = field(kAddressOfNames);
  const std::uint32_t ordinals = field(kAddressOfNameOrdinals);
  // The products are taken in 64 bits so a huge count cannot wrap. Passing this also limits
  // `count` and `named` by the image's size before vectors are sized from them.
  if (!inImage(functions, std::uint64_t{count} * 4) ||
      (named != 0 &&
       (!inImage(names, std::uint64_t{named} * 4) || !inImage(ordinals, std::uint64_t{named} * 2))))
    return Row(Say(Msg::kLabelExportTable), Say(Msg::kTablesOutsideImage));
  auto function = [&](std::uint32_t i) {
    return ReadAt<std::uint32_t>(image, functions + 4ull * i);
  };
  auto nameRva = [&](std::uint32_t n) { return ReadAt<std::uint32_t>(image, names + 4ull * n); };
  auto ordinal = [&](std::uint32_t n) { return ReadAt<std::uint16_t>(image, ordinals + 2ull * n); };

  // start[i] .. start[i + 1]: where the names of address i lie in `byIndex`.
  std::vector<std::uint32_t> start(static_cast<std::size_t>(count) + 1, 0);
  // Counting one slot ahead lets the sums below yield starts: 3 addresses and name ordinals 2, 0,
  // 2 give 0, 1, 0, 2, then 0, 1, 1, 3. Both passes must skip the same out-of-range ordinals.
  for (std::uint32_t n = 0; n < named; ++n)
    if (ordinal(n) < count) ++start[ordinal(n) + 1u];
  for (std::uint32_t i = 0; i < count; ++i) start[i + 1] += start[i];
  std::vector<std::uint32_t> byIndex(start[count]);
  // A separate cursor per address, because the rows still need `start` unchanged.
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::uint32_t n = 0; n < named; ++n)
    if (ordinal(n) < count) byIndex[next[ordinal(n)]++] = n;

  const std::uint32_t base = field(kBase);
  std::u16string text = Row(
      Say(Msg::kLabelExportTable),
      Say(Msg::kExportTableValue, {ShownBytes(nameAt(field(kName))), Ascii(std::to_string(base))}));
  for (std::uint32_t index = 0; index < count; ++index) {
    // A zero address marks an unused ordinal.
    if (function(index) == 0) continue;
    std::u16string row = Ascii("  @" + std::to_string(static_cast<std::uint32_t>(base + index)));
    // Pads to column 8, yet leaves at least one space after a long ordinal.
    row.resize(std::max<std::size_t>(8, row.size() + 1), u' ');
    for (std::uint32_t k = start[index]; k < start[index + 1]; ++k)
      row += (k == start[index] ? u"" : u", ") + ShownBytes(nameAt(nameRva(byIndex[k])));
    text += row + (start[index] == start[index + 1] ? Say(Msg::kByOrdinalOnly) : u"") + u"\n";
  }
  return text;
}

}  // namespace vxq::host
