// The export table of an image read from its bytes: each address with
// every name that leads to it, in the order of the addresses, and no read
// outside the image whatever its offsets say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/Utf8.h"
#include "vxqhost/core/ExportTable.h"

namespace vxq::host {
namespace {

// A small image: the export directory at 0x40, the module's name at 0x80,
// the addresses at 0x90, the names' offsets at 0xA0, their ordinals at
// 0xB0, the names from 0xC0.
struct Image {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(0x100, 0);

  void Put32(std::uint32_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
  void Put16(std::uint32_t at, std::uint16_t value) { std::memcpy(&bytes[at], &value, 2); }
  void PutText(std::uint32_t at, const std::string& text) {
    std::memcpy(&bytes[at], text.c_str(), text.size() + 1);
  }

  Image() {
    Put32(0x40 + 12, 0x80);  // Name
    Put32(0x40 + 16, 7);     // Base
    Put32(0x40 + 20, 4);     // NumberOfFunctions
    Put32(0x40 + 24, 4);     // NumberOfNames
    Put32(0x40 + 28, 0x90);  // AddressOfFunctions
    Put32(0x40 + 32, 0xA0);  // AddressOfNames
    Put32(0x40 + 36, 0xB0);  // AddressOfNameOrdinals
    PutText(0x80, "faulty.vxq");
    const std::uint32_t functions[] = {0x1000, 0, 0x2000, 0x3000};
    for (std::uint32_t i = 0; i < 4; ++i) Put32(0x90 + 4 * i, functions[i]);
    // Two names for the first address, one not ASCII, one ordinal past the
    // table (ignored); the fourth address has no name.
    const std::uint32_t names[] = {0xC0, 0xD0, 0xE0, 0xF0};
    const std::uint16_t ordinals[] = {2, 0, 0, 9};
    for (std::uint32_t n = 0; n < 4; ++n) {
      Put32(0xA0 + 4 * n, names[n]);
      Put16(0xB0 + 2 * n, ordinals[n]);
    }
    PutText(0xC0, "VXQ_Process");
    PutText(0xD0, "\xD0\x98\xFF");
    PutText(0xE0, "Alias");
    PutText(0xF0, "Lost");
  }

  std::string Described(std::uint64_t size = 0x100, std::uint32_t directory = 0x40) const {
    return EncodeUtf8(DescribeExportTable(bytes.data(), size, directory));
  }
};

TEST(DescribeExportTable, GivesEachAddressItsNames) {
  EXPECT_EQ(Image().Described(),
            "Export table       faulty.vxq, ordinals from 7\n"
            "  @7    \u0418\\xFF, Alias\n"
            "  @9    VXQ_Process\n"
            "  @10   (by ordinal only)\n");
}

TEST(DescribeExportTable, ReadsNothingOutsideTheImage) {
  EXPECT_EQ(Image().Described(0x100, 0xF0), "Export table       (outside the image)\n");
  EXPECT_EQ(Image().Described(0x98), "Export table       (its tables lie outside the image)\n");
  Image names;
  names.Put32(0xA0, 0x1000);  // a name's offset past the image
  names.Put32(0x40 + 12, 0xFFFFFFF0);
  EXPECT_EQ(names.Described(),
            "Export table       (outside the image), ordinals from 7\n"
            "  @7    \u0418\\xFF, Alias\n"
            "  @9    (outside the image)\n"
            "  @10   (by ordinal only)\n");
  Image unended;
  std::memset(&unended.bytes[0xF8], 'x', 8);  // a name without its NUL at the image's end
  unended.Put32(0xA0 + 12, 0xF8);
  unended.Put16(0xB0 + 6, 3);
  EXPECT_EQ(unended.Described(),
            "Export table       faulty.vxq, ordinals from 7\n"
            "  @7    \u0418\\xFF, Alias\n"
            "  @9    VXQ_Process\n"
            "  @10   xxxxxxxx\n");
}

}  // namespace
}  // namespace vxq::host
