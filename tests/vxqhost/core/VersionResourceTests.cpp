// A version resource read from its bytes: every part of a well-formed one
// shown, and one whose lengths lie read no further than they allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Utf8.h"
#include "vxqhost/core/VersionResource.h"

namespace vxq::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Pad(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

Bytes Text(std::u16string_view text) {
  Bytes out;
  for (const char16_t c : text) Put16(out, c);
  Put16(out, 0);
  return out;
}

// One node as the resource compiler lays it out, padded to 32 bits.
Bytes Node(std::u16string_view key, std::uint16_t type, const Bytes& value,
           std::uint16_t valueLength, const std::vector<Bytes>& children = {}) {
  Bytes out(6, 0);
  const Bytes name = Text(key);
  out.insert(out.end(), name.begin(), name.end());
  Pad(out);
  out.insert(out.end(), value.begin(), value.end());
  Pad(out);
  for (const Bytes& child : children) out.insert(out.end(), child.begin(), child.end());
  Pad(out);
  out[0] = static_cast<std::uint8_t>(out.size() & 0xFF);
  out[1] = static_cast<std::uint8_t>(out.size() >> 8);
  out[2] = static_cast<std::uint8_t>(valueLength & 0xFF);
  out[3] = static_cast<std::uint8_t>(valueLength >> 8);
  out[4] = static_cast<std::uint8_t>(type);
  return out;
}

Bytes Fixed() {
  const std::uint32_t fields[13] = {0xFEEF04BD, 0x10000, 0x10002, 0x30004, 0x10002, 0, 0x3F,
                                    0,          0x40004, 2,       0,       0,       0};
  Bytes out;
  for (const std::uint32_t field : fields) {
    Put16(out, field & 0xFFFF);
    Put16(out, field >> 16);
  }
  return out;
}

Bytes Resource() {
  const Bytes description = Text(u"Дни жизни");
  const Bytes strings =
      Node(u"StringFileInfo", 1, {}, 0,
           {Node(u"041904E3", 1, {}, 0,
                 {Node(u"FileDescription", 1, description, 10), Node(u"Comments", 1, {}, 0)})});
  Bytes translation;
  Put16(translation, 0x0419);
  Put16(translation, 1251);
  const Bytes vars = Node(u"VarFileInfo", 1, {}, 0, {Node(u"Translation", 0, translation, 4)});
  return Node(u"VS_VERSION_INFO", 0, Fixed(), 52, {strings, vars});
}

TEST(DescribeVersionResource, ShowsEveryPartOfTheRecord) {
  const Bytes resource = Resource();
  EXPECT_EQ(EncodeUtf8(DescribeVersionResource(resource.data(), resource.size())),
            "  File version     1.2.3.4\n"
            "  Product version  1.2.0.0\n"
            "  File OS          0x00040004 (Windows NT, Win32)\n"
            "  File type        0x00000002 (DLL)\n"
            "  Strings 041904E3\n"
            "    FileDescription     Дни жизни\n"
            "    Comments\n"
            "  Translation      language 0x0419, code page 1251\n");
}

// The bytes of `resource` from the first of `key` on.
std::size_t Find(const Bytes& resource, std::u16string_view key) {
  const Bytes text = Text(key);
  for (std::size_t at = 0; at + text.size() <= resource.size(); ++at)
    if (std::equal(text.begin(), text.end(), resource.begin() + static_cast<std::ptrdiff_t>(at)))
      return at;
  return resource.size();
}

TEST(DescribeVersionResource, ReadsNoFurtherThanTheLengthsAllow) {
  const Bytes resource = Resource();
  // Cut short anywhere, the root's length lies: nothing of it is shown.
  for (std::size_t size = 0; size < resource.size(); ++size)
    EXPECT_EQ(EncodeUtf8(DescribeVersionResource(resource.data(), size)), "  (malformed)\n")
        << size;
  // A string whose length runs past its table ends the table there; the
  // rest of the record is still read (the sanitizers watch every read).
  Bytes lying = resource;
  const std::size_t string = Find(lying, u"FileDescription") - 6;
  lying[string] = 0xFF;
  lying[string + 1] = 0x7F;
  EXPECT_EQ(EncodeUtf8(DescribeVersionResource(lying.data(), lying.size())),
            "  File version     1.2.3.4\n"
            "  Product version  1.2.0.0\n"
            "  File OS          0x00040004 (Windows NT, Win32)\n"
            "  File type        0x00000002 (DLL)\n"
            "  Strings 041904E3\n"
            "  Translation      language 0x0419, code page 1251\n");
  // Without its signature the fixed part is not shown.
  Bytes unsigned_ = resource;
  unsigned_[40] ^= 0xFF;
  EXPECT_EQ(
      EncodeUtf8(DescribeVersionResource(unsigned_.data(), unsigned_.size())).find("File version"),
      std::string::npos);
}

}  // namespace
}  // namespace vxq::host
