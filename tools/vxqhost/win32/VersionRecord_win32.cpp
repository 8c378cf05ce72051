/*
 * Reads the version resource of a file through the system's version functions and shows it in one
 * of two ways. VersionRecord lays out the whole record, walking the tree of nodes itself with
 * ReadVersionNode, so that it meets the string tables without knowing their languages beforehand.
 * FileVersionOf wants just the file version and leaves the search to VerQueryValueW. Both first
 * ask for the size and then load the resource into a local vector, which has to outlive the
 * pointers and views taken into it.
 */
#include "VersionRecord_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "LabelledRow.h"
#include "Messages.h"
#include "Paths_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::Msg;
using vxq::host::Say;
using vxq::host::W;

namespace {

// Pads with zeros to at least `digits`: 0x4 with 8 gives "00000004".
std::string Hex(DWORD value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*lX", digits, static_cast<unsigned long>(value));
  return buffer;
}

// Each half packs two 16-bit numbers, the upper first: 0x000A0000 and 0x4A610001 give
// "10.0.19041.1".
std::string Quad(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// One node of a version resource (VS_VERSIONINFO, StringFileInfo,
// StringTable, String, VarFileInfo, Var): its length in bytes, the length
// of its value (in characters for text, in bytes otherwise), its type (1
// text, 0 binary), its key, then its value and its children, each on a
// 32-bit boundary counted from the start of the resource.
struct VersionNode {
  // A view into the loaded resource, not a copy: it holds as long as the buffer does.
  std::u16string_view key;
  const BYTE* value = nullptr;
  WORD valueLength = 0;
  WORD type = 0;
  const BYTE* children = nullptr;
  const BYTE* end = nullptr;
};

// False when no whole header fits before `limit`, or when the stated length is under the header's
// 6 bytes or runs past `limit`. Otherwise `value` and `children` are kept within `end`, while
// `valueLength` stays as stated.
bool ReadVersionNode(const BYTE* start, const BYTE* at, const BYTE* limit, VersionNode& node) {
  auto aligned = [start](const BYTE* p) {
    // Adding 3 and clearing the low two bits rounds the offset up: 61 becomes 64, 64 stays.
    return start + ((static_cast<std::size_t>(p - start) + 3) & ~std::size_t{3});
  };
  if (limit - at < 6) return false;
  WORD header[3];
  CopyMemory(header, at, sizeof header);
  if (header[0] < 6 || header[0] > limit - at) return false;
  node.end = at + header[0];
  node.valueLength = header[1];
  node.type = header[2];
  const auto* key = reinterpret_cast<const char16_t*>(at + 6);
  std::size_t keyLength = 0;
  // The bound is tested before the character is read, so a key without its null stops at the
  // node's end; `value` then comes out past `end` and is pulled back below.
  while (reinterpret_cast<const BYTE*>(key + keyLength + 1) <= node.end && key[keyLength] != 0)
    ++keyLength;
  node.key = std::u16string_view(key, keyLength);
  node.value = aligned(reinterpret_cast<const BYTE*>(key + keyLength + 1));
  // Text lengths count UTF-16 units, hence the doubling: 5 of them take 10 bytes, where a binary 5
  // takes 5.
  const std::size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
  node.children = std::min(aligned(node.value + valueBytes), node.end);
  if (node.value > node.end) node.value = node.end;
  return true;
}

}  // namespace

std::u16string VersionRecord(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  // Zero is how the call reports failure, and a file without a version resource gives it too.
  if (size == 0) return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kNone));
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(W(path), 0, size, data.data()))
    return Row(Say(Msg::kLabelVersionRecord), Say(Msg::kUnreadable));

  std::u16string out = Say(Msg::kLabelVersionRecord) + u"\n";
  const BYTE* start = data.data();
  VersionNode root;
  if (!ReadVersionNode(start, start, start + size, root)) return out + Say(Msg::kMalformed) + u"\n";
  // Left at zero when the root's value is too short; the signature test then skips the fixed rows.
  VS_FIXEDFILEINFO fixed{};
  if (root.valueLength >= sizeof fixed) CopyMemory(&fixed, root.value, sizeof fixed);
  if (fixed.dwSignature == 0xFEEF04BD) {
    // Values other than these two are shown by their number alone.
    const char* os = fixed.dwFileOS == VOS__WINDOWS32     ? " (Win32)"
                     : fixed.dwFileOS == VOS_NT_WINDOWS32 ? " (Windows NT, Win32)"
                                                          : "";
    const std::u16string type = fixed.dwFileType == VFT_DLL   ? u" (DLL)"
                                : fixed.dwFileType == VFT_APP ? Say(Msg::kApplication)
                                                              : u"";
    out +=
        Row(Say(Msg::kLabelFileVersion), Ascii(Quad(fixed.dwFileVersionMS, fixed.dwFileVersionLS)));
    out += Row(Say(Msg::kLabelProductVersion),
               Ascii(Quad(fixed.dwProductVersionMS, fixed.dwProductVersionLS)));
    out += Row(Say(Msg::kLabelFileOs), Ascii("0x" + Hex(fixed.dwFileOS, 8) + os));
    out += Row(Say(Msg::kLabelFileType), Ascii("0x" + Hex(fixed.dwFileType, 8)) + type);
  }
  for (const BYTE* at = root.children; at < root.end;) {
    VersionNode block;
    // Leaves this level only: the rows already in `out` are still returned.
    if (!ReadVersionNode(start, at, root.end, block)) break;
    for (const BYTE* inner = block.children; inner < block.end;) {
      VersionNode table;
      if (!ReadVersionNode(start, inner, block.end, table)) break;
      if (block.key == u"VarFileInfo" && table.key == u"Translation") {
        for (std::size_t i = 0; i + 4 <= table.valueLength; i += 4) {
          // The language comes first, shown in hexadecimal, then the code page in decimal.
          WORD pair[2];
          CopyMemory(pair, table.value + i, sizeof pair);
          out += Row(Say(Msg::kLabelTranslation),
                     Say(Msg::kTranslationValue,
                         {Ascii(Hex(pair[0], 4)), Ascii(std::to_string(pair[1]))}));
        }
      } else if (block.key == u"StringFileInfo") {
        out += Say(Msg::kLabelStrings, {table.key}) + u"\n";
        for (const BYTE* entry = table.children; entry < table.end;) {
          VersionNode string;
          if (!ReadVersionNode(start, entry, table.end, string)) break;
          std::u16string_view value(reinterpret_cast<const char16_t*>(string.value),
                                    string.type == 1 ? string.valueLength : 0u);
          // Cut to the node before the search for a null, so that `find` does not read into what
          // follows.
          if (value.size() > static_cast<std::size_t>(string.end - string.value) / 2)
            value = value.substr(0, static_cast<std::size_t>(string.end - string.value) / 2);
          value = value.substr(0, value.find(u'\0'));
          out += Row(u"    " + std::u16string(string.key), value, kLabelWidth + 5);
          // The padding between nodes is not part of their length. The rounded position may lie
          // past the table's end, which the loop's condition takes as the end.
          entry = start + ((static_cast<std::size_t>(string.end - start) + 3) & ~std::size_t{3});
        }
      }
      inner = start + ((static_cast<std::size_t>(table.end - start) + 3) & ~std::size_t{3});
    }
    at = start + ((static_cast<std::size_t>(block.end - start) + 3) & ~std::size_t{3});
  }
  return out;
}

std::u16string FileVersionOf(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  std::vector<BYTE> data(size);
  void* value = nullptr;
  UINT length = 0;
  // The order matters: a size of 0 leaves the vector empty and stops here, and the query needs the
  // loaded data. "\\" asks for the root, whose value is the fixed part; any failure gives the same
  // "no version record" text.
  if (size == 0 || !GetFileVersionInfoW(W(path), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return Say(Msg::kNoVersionRecord);
  VS_FIXEDFILEINFO fixed;
  CopyMemory(&fixed, value, sizeof fixed);
  return Ascii(Quad(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
}

}  // namespace vxqhost
