// vxqhost info and vxqhost menu: what a plug-in says about itself, laid out
// for a person to read. Every text the plug-in hands out is read with the
// careful reader, so a broken one shows as what is wrong with it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CallGuard_win32.h"
#include "Commands.h"
#include "Console_win32.h"
#include "Expand_win32.h"
#include "Paths_win32.h"
#include "Pe_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"
#include "WideTextReader_win32.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::ReadWideText;
using vxq::host::W;

namespace {

// The column where values begin. ExportTable pads its heading by hand to match, so the two change
// together.
constexpr std::size_t kLabelWidth = 19;

std::u16string Row(std::u16string_view label, std::u16string_view value,
                   std::size_t width = kLabelWidth) {
  std::u16string row(label);
  // A label that fills the column still gets one space: one of 22 characters is padded to 23. With
  // an empty value nothing is padded, so the row has no trailing blanks.
  if (!value.empty()) row.resize(std::max(width, label.size() + 1), u' ');
  return row + std::u16string(value) + u"\n";
}

// A fault takes the place of the value, in parentheses, so that one broken text does not keep the
// others from being shown.
std::u16string Shown(const VXQ_WideChar* text) {
  std::u16string value, fault;
  if (ReadWideText(text, value, fault)) return value;
  return u"(" + fault + u")";
}

// `digits` is a minimum, filled with zeros: 0x419 with 4 gives "0419". The callers pass 4 or 8,
// which fits the buffer.
std::string Hex(DWORD value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*lX", digits, static_cast<unsigned long>(value));
  return buffer;
}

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
  // The key and the pointers below refer to the buffer the node was read from, so a node must not
  // outlive it.
  std::u16string_view key;
  const BYTE* value = nullptr;
  WORD valueLength = 0;
  WORD type = 0;
  const BYTE* children = nullptr;
  const BYTE* end = nullptr;
};

// Reads the node at `at`, whose stated length must end by `limit`. False means that no next node
// can be found from this one, so callers stop walking that level.
bool ReadVersionNode(const BYTE* start, const BYTE* at, const BYTE* limit, VersionNode& node) {
  auto aligned = [start](const BYTE* p) {
    // Rounds the offset from `start`, not the address, up to a multiple of four: 38 becomes 40,
    // and 40 stays.
    return start + ((static_cast<std::size_t>(p - start) + 3) & ~std::size_t{3});
  };
  if (limit - at < 6) return false;
  WORD header[3];
  CopyMemory(header, at, sizeof header);
  // A length below 6 does not cover the header, and a length of zero would keep a caller's walk on
  // the same node for ever. One beyond `limit` would reach out of the parent.
  if (header[0] < 6 || header[0] > limit - at) return false;
  node.end = at + header[0];
  node.valueLength = header[1];
  node.type = header[2];
  const auto* key = reinterpret_cast<const char16_t*>(at + 6);
  std::size_t keyLength = 0;
  // The key's closing zero may be absent, so the node's end stops the search too.
  while (reinterpret_cast<const BYTE*>(key + keyLength + 1) <= node.end && key[keyLength] != 0)
    ++keyLength;
  node.key = std::u16string_view(key, keyLength);
  node.value = aligned(reinterpret_cast<const BYTE*>(key + keyLength + 1));
  // Only text counts its value in characters: a length of 5 is 10 bytes there, and 5 bytes in a
  // binary node.
  const std::size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
  // Rounding up can carry either pointer past the node. Both are brought back to its end, where a
  // loop over the children of a leaf finds nothing to do.
  node.children = std::min(aligned(node.value + valueBytes), node.end);
  if (node.value > node.end) node.value = node.end;
  return true;
}

// Walking the tree by hand shows tables and keys as they are found, where VerQueryValueW would
// need their names in advance. A malformed node ends only the loop of its own level, and the rows
// gathered so far stay.
std::u16string VersionRecord(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  if (size == 0) return Row(u"Version record", u"(none)");
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(W(path), 0, size, data.data()))
    return Row(u"Version record", u"(unreadable)");

  std::u16string out = u"Version record\n";
  const BYTE* start = data.data();
  VersionNode root;
  if (!ReadVersionNode(start, start, start + size, root)) return out + u"  (malformed)\n";
  VS_FIXEDFILEINFO fixed{};
  // When the value is too short `fixed` stays zero, and the signature test then leaves out the
  // four rows.
  if (root.valueLength >= sizeof fixed) CopyMemory(&fixed, root.value, sizeof fixed);
  if (fixed.dwSignature == 0xFEEF04BD) {
    const char* os = fixed.dwFileOS == VOS__WINDOWS32     ? " (Win32)"
                     : fixed.dwFileOS == VOS_NT_WINDOWS32 ? " (Windows NT, Win32)"
                                                          : "";
    const char* type = fixed.dwFileType == VFT_DLL   ? " (DLL)"
                       : fixed.dwFileType == VFT_APP ? " (application)"
                                                     : "";
    out += Row(u"  File version", Ascii(Quad(fixed.dwFileVersionMS, fixed.dwFileVersionLS)));
    out +=
        Row(u"  Product version", Ascii(Quad(fixed.dwProductVersionMS, fixed.dwProductVersionLS)));
    out += Row(u"  File OS", Ascii("0x" + Hex(fixed.dwFileOS, 8) + os));
    out += Row(u"  File type", Ascii("0x" + Hex(fixed.dwFileType, 8) + type));
  }
  // Three nested loops: blocks, the tables in them, and the strings in a table. Each steps to its
  // next sibling by rounding the end of the current node up to the 32-bit boundary, and as a node
  // is at least 6 bytes long, each step moves forward.
  for (const BYTE* at = root.children; at < root.end;) {
    VersionNode block;
    if (!ReadVersionNode(start, at, root.end, block)) break;
    for (const BYTE* inner = block.children; inner < block.end;) {
      VersionNode table;
      if (!ReadVersionNode(start, inner, block.end, table)) break;
      if (block.key == u"VarFileInfo" && table.key == u"Translation") {
        // Pairs of WORDs, language first: the bytes 19 04 E3 04 give language 0x0419, code page
        // 1251. A remainder of less than four bytes is ignored.
        for (std::size_t i = 0; i + 4 <= table.valueLength; i += 4) {
          WORD pair[2];
          CopyMemory(pair, table.value + i, sizeof pair);
          out += Row(u"  Translation", Ascii("language 0x" + Hex(pair[0], 4) + ", code page " +
                                             std::to_string(pair[1])));
        }
      } else if (block.key == u"StringFileInfo") {
        out += u"  Strings " + std::u16string(table.key) + u"\n";
        for (const BYTE* entry = table.children; entry < table.end;) {
          VersionNode string;
          if (!ReadVersionNode(start, entry, table.end, string)) break;
          // A binary value gets length 0 here, so its row shows the key alone.
          std::u16string_view value(reinterpret_cast<const char16_t*>(string.value),
                                    string.type == 1 ? string.valueLength : 0u);
          // The stated length may exceed what the node holds, for example when it was counted in
          // bytes. The view is cut to the room left: 10 bytes allow 5 characters.
          if (value.size() > static_cast<std::size_t>(string.end - string.value) / 2)
            value = value.substr(0, static_cast<std::size_t>(string.end - string.value) / 2);
          // The length normally includes the closing zero, which must not reach the output;
          // without one, find gives npos and the value stays whole.
          value = value.substr(0, value.find(u'\0'));
          // The keys are indented by 4, so they need a wider column: "    OriginalFilename" has 20
          // characters and would overrun 19, but fits 24.
          out += Row(u"    " + std::u16string(string.key), value, kLabelWidth + 5);
          entry = start + ((static_cast<std::size_t>(string.end - start) + 3) & ~std::size_t{3});
        }
      }
      inner = start + ((static_cast<std::size_t>(table.end - start) + 3) & ~std::size_t{3});
    }
    at = start + ((static_cast<std::size_t>(block.end - start) + 3) & ~std::size_t{3});
  }
  return out;
}

std::u16string ExportTable(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const IMAGE_DATA_DIRECTORY* entry =
      vxq::host::DataDirectory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (entry == nullptr) return Row(u"Export table", u"(none)");
  const auto* dir = vxq::host::AtRva<const IMAGE_EXPORT_DIRECTORY>(module, entry->VirtualAddress);
  // `functions` is indexed by ordinal less Base. `names` and `ordinals` run in parallel, and an
  // entry of `ordinals` is an index into `functions`, not an ordinal: with Base 1, the value 2
  // belongs to export @3.
  const auto* functions = reinterpret_cast<const DWORD*>(base + dir->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);

  std::string text = "Export table       " +
                     std::string(reinterpret_cast<const char*>(base + dir->Name)) +
                     ", ordinals from " + std::to_string(dir->Base) + "\n";
  for (DWORD index = 0; index < dir->NumberOfFunctions; ++index) {
    // A zero is a gap in the ordinals, not an export.
    if (functions[index] == 0) continue;
    std::string row = "  @" + std::to_string(dir->Base + index);
    // Names begin at column 8, or one space after a longer ordinal: "  @12345" already has 8
    // characters and is padded to 9.
    row.resize(std::max<std::size_t>(8, row.size() + 1), ' ');
    std::string named;
    // One function may be exported under several names, so the search does not stop at the first
    // match.
    for (DWORD n = 0; n < dir->NumberOfNames; ++n)
      if (ordinals[n] == index)
        named += (named.empty() ? "" : ", ") +
                 std::string(reinterpret_cast<const char*>(base + names[n]));
    text += row + (named.empty() ? "(by ordinal only)" : named) + "\n";
  }
  // Export names are ASCII in practice; anything else shows as Latin-1.
  return Ascii(text);
}

// Why the file the user named cannot be looked at as a plug-in, or
// nothing when it is a DLL this host can load.
std::optional<std::u16string> NotAModule(const std::u16string& path) {
  // The kind is settled first, so that a missing path or a folder gets its own wording and only a
  // file goes on to NotADll. Each answer continues a sentence that the caller begins with the
  // file's name.
  switch (vxq::host::KindOf(path)) {
    case vxq::host::PathKind::kMissing: return u"does not exist";
    case vxq::host::PathKind::kFolder: return u"is a folder, not a plug-in";
    case vxq::host::PathKind::kFile: break;
  }
  return vxq::host::NotADll(path);
}

}  // namespace

std::u16string FileVersionOf(const std::u16string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(W(path), &ignored);
  std::vector<BYTE> data(size);
  void* value = nullptr;
  UINT length = 0;
  // A size of 0 ends the chain before the empty buffer is used. The block named "\" is the root,
  // whose value is the fixed version structure.
  if (size == 0 || !GetFileVersionInfoW(W(path), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return u"(no version record)";
  VS_FIXEDFILEINFO fixed;
  CopyMemory(&fixed, value, sizeof fixed);
  return Ascii(Quad(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
}

int RunInfo(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  // Comes before the loading because --locale names the locale the plug-in loads under. The info
  // command accepts no --at, so line.at is empty here.
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);
  // Messages name the file as the user wrote it; `path` is the form for system calls.
  const std::u16string& given = line.operands[0];
  const std::u16string path = vxq::host::SystemPath(given);
  if (const std::optional<std::u16string> why = NotAModule(path))
    return Refuse(given + u" " + *why);

  // Loaded as it is, exports missing or not, to show whatever it has.
  vxq::host::Plugin plugin;
  {
    // Each of the three blocks keeps its guard for one stage only, so that the stage it names is
    // the one then running.
    CallGuard guard(given, u"while loading");
    if (!vxq::host::LoadPlugin(W(path), plugin))
      return Refuse(given + u" does not load " + SystemError(GetLastError()));
  }
  std::u16string out = Row(u"Plug-in", given);
  {
    CallGuard guard(given, u"while describing itself");
    const std::u16string missing = u"(not exported)";
    if (plugin.GetVendorInfo == nullptr) {
      out += Row(u"Identifier", missing);
    } else {
      // Must live until the last Shown below, which copies each text into a string of its own.
      const vxq::host::VendorTexts texts(plugin, 0);
      if (!texts.ok()) {
        out += Row(u"Identifier", u"(VXQ_GetVendorInfo answered -1)");
      } else {
        out += Row(u"Identifier", Shown(texts.info().Id));
        out += Row(u"Name", Shown(texts.info().Name));
        out += Row(u"Author", Shown(texts.info().Author));
        out += Row(u"Description", Shown(texts.info().Description));
      }
    }
    if (plugin.GetMenuInfo == nullptr) {
      out += Row(u"Menu caption", missing);
    } else {
      // Zeroed, so that a text the plug-in leaves unset is a null pointer and not a stray one;
      // Size tells it how large the structure is.
      VXQ_MenuInfo menu{};
      menu.Size = sizeof menu;
      if (plugin.GetMenuInfo(&menu) != VXQ_OK) {
        out += Row(u"Menu caption", u"(VXQ_GetMenuInfo answered -1)");
      } else {
        out += Row(u"Menu caption", Shown(menu.Caption));
        out += Row(u"Menu template", Shown(menu.Text));
      }
    }
    // ExportTable reads the loaded image itself, so this has to happen before the plug-in is
    // unloaded.
    out += u"\n" + VersionRecord(path) + u"\n" + ExportTable(plugin.module);
  }
  {
    CallGuard unloading(given, u"while unloading");
    vxq::host::UnloadPlugin(plugin);
  }
  // Nothing is printed before this point. `out` holds copies, so it does not depend on the plug-in
  // that is now gone.
  return WriteOut(out) ? kExitDone : OutputFailed();
}

int RunMenu(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);
  const std::u16string& given = line.operands[0];
  const std::u16string path = vxq::host::SystemPath(given);
  if (const std::optional<std::u16string> why = NotAModule(path))
    return Refuse(given + u" " + *why);
  std::u16string why;
  std::optional<LoadedPlugin> loaded = PluginSet::LoadOne(path, given, settings, why);
  if (!loaded) return Refuse(given + u" " + why);
  // Has to precede the move below, which empties `loaded`.
  if (loaded->clockMissed) Warn(ClockMissedWarning(*loaded));
  // AskPlugin looks for plug-ins in a set, so this one is put into a set of its own.
  PluginSet plugins;
  plugins.Add(std::move(*loaded));
  const vxq::host::Plugin& plugin = plugins.All().front().plugin;

  VXQ_MenuInfo menu{};
  menu.Size = sizeof menu;
  // Declared outside the block, so that the guard covers the call alone and has ended when the
  // answer is looked at.
  int32_t result = VXQ_FAILED;
  {
    CallGuard guard(given, u"in VXQ_GetMenuInfo");
    result = plugin.GetMenuInfo(&menu);
  }
  if (result != VXQ_OK) {
    Warn(given + u": VXQ_GetMenuInfo answered -1");
    return kExitLeft;
  }
  std::u16string caption, text, fault;
  // A broken caption is shown as its fault and the run goes on. A broken template ends it below
  // with kExitLeft, as there is nothing to expand.
  if (!ReadWideText(menu.Caption, caption, fault)) caption = u"(" + fault + u")";
  if (!ReadWideText(menu.Text, text, fault)) {
    if (!WriteOut(Row(u"Caption", caption) + Row(u"Template", u"(" + fault + u")")))
      return OutputFailed();
    return kExitLeft;
  }
  // The menu texts stay the plug-in's until it is unloaded; none is freed.
  const std::u16string source = u"<menu>";
  // The callback passes each macro site on to AskPlugin. What could not be replaced is listed in
  // expansion.left, which also decides the exit status at the end.
  const vxq::host::Expansion expansion = vxq::host::Expand(
      text, [&](const vxq::host::MacroSite& site) { return AskPlugin(plugins, source, site); });
  // Reported before the rows are written, so that a failed write does not hide which macros were
  // left.
  ReportLeft(source, text, expansion);
  if (!WriteOut(Row(u"Caption", caption) + Row(u"Template", text) +
                Row(u"Expands to", expansion.text)))
    return OutputFailed();
  return expansion.left.empty() ? kExitDone : kExitLeft;
}

}  // namespace vxqhost
