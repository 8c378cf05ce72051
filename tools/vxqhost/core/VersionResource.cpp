/*
 * Turns the raw bytes of a version resource into labelled text rows. ReadVersionNode decodes one
 * node and checks its length against the parent's end; DescribeVersionResource calls it at the
 * root and then in three nested loops, for blocks, their tables and the strings of a table. The
 * nodes point into the caller's bytes, so those must stay in place until the rows are built. A
 * node that cannot be read ends its own level, and the rows gathered so far are kept.
 */
#include "vxqhost/core/VersionResource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/ImageBytes.h"
#include "vxqhost/core/LabelledRow.h"

namespace vxq::host {

namespace {

using Byte = std::uint8_t;

// `digits` is a minimum, filled with zeros: 0x409 with 4 gives "0409". A 32-bit value needs at
// most 8 digits, so with the widths asked for here, 4 and 8, the buffer has room to spare.
std::string Hex(std::uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*lX", digits, static_cast<unsigned long>(value));
  return buffer;
}

std::uint16_t Word(const Byte* at) { return ReadAt<std::uint16_t>(at, 0); }
std::uint32_t Dword(const Byte* at) { return ReadAt<std::uint32_t>(at, 0); }

// `count` UTF-16 units at `at`.
std::u16string Units(const Byte* at, std::size_t count) {
  std::u16string text(count, u'\0');
  // Copied as bytes, so `at` may lie on an odd address; the caller sees to it that `count` * 2
  // bytes can be read there.
  std::memcpy(text.data(), at, count * 2);
  return text;
}

struct VersionNode {
  std::u16string key;
  const Byte* value = nullptr;
  std::uint16_t valueLength = 0;
  std::uint16_t type = 0;
  const Byte* children = nullptr;
  const Byte* end = nullptr;
};

// On the next 32-bit boundary from `start`.
const Byte* Aligned(const Byte* start, const Byte* p) {
  // Rounds the offset, not the address: offset 38 becomes (38 + 3) & ~3 = 40, and 40 stays 40. The
  // result can pass the end of the parent, so callers compare it before reading.
  return start + ((static_cast<std::size_t>(p - start) + 3) & ~std::size_t{3});
}

// On success `value` and `children` lie no further than `end`, but `valueLength` is kept as the
// node states it and may reach beyond; whoever reads the value has to bound it.
bool ReadVersionNode(const Byte* start, const Byte* at, const Byte* limit, VersionNode& node) {
  if (limit - at < 6) return false;
  const std::uint16_t length = Word(at);
  // The lower bound also keeps the callers' loops moving, since a node of length 0 would be read
  // again and again.
  if (length < 6 || length > limit - at) return false;
  node.end = at + length;
  node.valueLength = Word(at + 2);
  node.type = Word(at + 4);
  const Byte* key = at + 6;
  std::size_t keyLength = 0;
  while (key + (keyLength + 1) * 2 <= node.end && Word(key + keyLength * 2) != 0) ++keyLength;
  node.key = Units(key, keyLength);
  // For the usual root key, "VS_VERSION_INFO", 6 + 16 * 2 = 38, so the value starts at 40; with 52
  // bytes of value the children start at 92.
  node.value = Aligned(start, key + (keyLength + 1) * 2);
  const std::size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
  node.children = std::min(Aligned(start, node.value + valueBytes), node.end);
  if (node.value > node.end) node.value = node.end;
  return true;
}

// The fixed part (VS_FIXEDFILEINFO): its signature and where its fields lie.
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::size_t kFixedSize = 52;
enum FixedField : std::size_t {
  kSignature = 0,
  kFileVersionMs = 8,
  kFileVersionLs = 12,
  kProductVersionMs = 16,
  kProductVersionLs = 20,
  kFileOs = 32,
  kFileType = 36,
};
// The values of the file OS and type it names.
constexpr std::uint32_t kOsWindows32 = 0x4, kOsNtWindows32 = 0x40004;
constexpr std::uint32_t kTypeApp = 1, kTypeDll = 2;

}  // namespace

std::string VersionQuad(std::uint32_t high, std::uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
         std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

std::u16string DescribeVersionResource(const std::uint8_t* data, std::size_t size) {
  const Byte* start = data;
  std::u16string out;
  VersionNode root;
  if (!ReadVersionNode(start, start, start + size, root)) return Say(Msg::kMalformed) + u"\n";
  // Zeros fail the signature test below, so a resource with a short or missing fixed part just
  // goes without these four rows.
  Byte fixed[kFixedSize] = {};
  // (Read as far as the resource goes, as the system's own reader does.)
  const Byte* limit = start + size;
  if (root.valueLength >= kFixedSize && limit - root.value >= std::ptrdiff_t{kFixedSize})
    std::memcpy(fixed, root.value, kFixedSize);
  if (Dword(fixed + kSignature) == kFixedSignature) {
    const std::uint32_t fileOs = Dword(fixed + kFileOs), fileType = Dword(fixed + kFileType);
    const char* os = fileOs == kOsWindows32     ? " (Win32)"
                     : fileOs == kOsNtWindows32 ? " (Windows NT, Win32)"
                                                : "";
    const std::u16string type = fileType == kTypeDll   ? u" (DLL)"
                                : fileType == kTypeApp ? Say(Msg::kApplication)
                                                       : u"";
    out += Row(Say(Msg::kLabelFileVersion),
               Ascii(VersionQuad(Dword(fixed + kFileVersionMs), Dword(fixed + kFileVersionLs))));
    out +=
        Row(Say(Msg::kLabelProductVersion),
            Ascii(VersionQuad(Dword(fixed + kProductVersionMs), Dword(fixed + kProductVersionLs))));
    out += Row(Say(Msg::kLabelFileOs), Ascii("0x" + Hex(fileOs, 8) + os));
    out += Row(Say(Msg::kLabelFileType), Ascii("0x" + Hex(fileType, 8)) + type);
  }
  for (const Byte* at = root.children; at < root.end;) {
    VersionNode block;
    if (!ReadVersionNode(start, at, root.end, block)) break;
    for (const Byte* inner = block.children; inner < block.end;) {
      VersionNode table;
      if (!ReadVersionNode(start, inner, block.end, table)) break;
      if (block.key == u"VarFileInfo" && table.key == u"Translation") {
        // Four bytes a translation, the language and then the code page: 09 04 B0 04 shows "0409"
        // and 1200. A remainder under four bytes is left out.
        for (std::size_t i = 0; i + 4 <= table.valueLength && table.value + i + 4 <= limit; i += 4)
          out +=
              Row(Say(Msg::kLabelTranslation),
                  Say(Msg::kTranslationValue, {Ascii(Hex(Word(table.value + i), 4)),
                                               Ascii(std::to_string(Word(table.value + i + 2)))}));
      } else if (block.key == u"StringFileInfo") {
        out += Say(Msg::kLabelStrings, {table.key}) + u"\n";
        for (const Byte* entry = table.children; entry < table.end;) {
          VersionNode string;
          if (!ReadVersionNode(start, entry, table.end, string)) break;
          std::size_t units = string.type == 1 ? string.valueLength : 0u;
          // The stated length is cut to the whole characters left in the node, before anything is
          // copied.
          units = std::min(units, static_cast<std::size_t>(string.end - string.value) / 2);
          std::u16string value = Units(string.value, units);
          // Ends at the first null, which the stated length usually counts; without one, `find`
          // gives npos and the size stays.
          value.resize(std::min(value.size(), value.find(u'\0')));
          out += Row(u"    " + string.key, value, kLabelWidth + 5);
          entry = Aligned(start, string.end);
        }
      }
      inner = Aligned(start, table.end);
    }
    at = Aligned(start, block.end);
  }
  return out;
}

}  // namespace vxq::host
