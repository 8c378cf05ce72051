// vxqhost info: what a plug-in says about itself, laid out for a person to
// read. Every text the plug-in hands out is read with the careful reader,
// so a broken one shows as what is wrong with it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "aevum/Aevum_win32.h"
#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Pe_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/ExportTable.h"
#include "vxqhost/core/LabelledRow.h"
#include "vxqhost/win32/commands/Expand_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/commands/VersionRecord_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"

namespace vxq::host {

namespace {

// A text the careful reader turns down becomes its fault in parentheses, so one broken field costs
// its own row and the rest of the report still appears.
std::u16string Shown(const VXQ_WideChar* text) {
  std::u16string value, fault;
  if (ReadWideText(text, value, fault)) return value;
  return u"(" + fault + u")";
}

// The export table of the loaded module (DescribeExportTable).
std::u16string ExportTable(HMODULE module) {
  // Both lookups may give null and both results are dereferenced below, so either one missing
  // yields the "none" row instead.
  const IMAGE_DATA_DIRECTORY* entry = DataDirectory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  const IMAGE_NT_HEADERS* nt = NtHeaders(module);
  if (entry == nullptr || nt == nullptr) return Row(Say(Msg::kLabelExportTable), Say(Msg::kNone));
  // An HMODULE is the address the module is mapped at, so the directory's VirtualAddress is an
  // offset into these bytes and SizeOfImage is their length.
  return DescribeExportTable(reinterpret_cast<const std::uint8_t*>(module),
                             nt->OptionalHeader.SizeOfImage, entry->VirtualAddress);
}

}  // namespace

int RunInfo(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);
  const std::u16string& given = line.operands[0];
  const std::u16string path = SystemPath(given);
  if (const std::optional<std::u16string> why = NotAModuleFile(path))
    return Refuse(given + u" " + *why);

  // Loaded as it is, exports missing or not, to show whatever it has.
  PluginModule plugin;
  {
    // The error code is read while this guard is still in scope, before its destructor or any
    // later call could replace it.
    CallGuard guard(given, Say(Msg::kCallLoading));
    if (!LoadPlugin(W(path), plugin))
      return Refuse(
          Say(Msg::kPathAndWhy, {given, Say(Msg::kDoesNotLoad, {SystemError(GetLastError())})}));
  }
  std::u16string out = Row(Say(Msg::kLabelPlugin), given);
  {
    // One guard covers all the describing below. Whatever the plug-in or its mapped image provides
    // has to be copied into `out` within this block, since the next one unloads the module.
    CallGuard guard(given, Say(Msg::kCallDescribing));
    const std::u16string missing = Say(Msg::kNotExported);
    // Loading did not insist on the exports, so each function pointer is tested before it is
    // called; a missing one gets a row and the report goes on.
    if (plugin.GetVendorInfo == nullptr) {
      out += Row(Say(Msg::kLabelIdentifier), missing);
    } else {
      const VendorTexts texts(plugin, 0);
      if (!texts.ok()) {
        out += Row(Say(Msg::kLabelIdentifier), Say(Msg::kGetVendorInfoFailed));
      } else {
        out += Row(Say(Msg::kLabelIdentifier), Shown(texts.info().Id));
        out += Row(Say(Msg::kLabelName), Shown(texts.info().Name));
        out += Row(Say(Msg::kLabelAuthor), Shown(texts.info().Author));
        out += Row(Say(Msg::kLabelDescription), Shown(texts.info().Description));
      }
    }
    if (plugin.GetMenuInfo == nullptr) {
      out += Row(Say(Msg::kLabelMenuCaption), missing);
    } else {
      // Zeroed first, so a text the plug-in leaves unset reaches Shown as null and not as a stray
      // pointer; Size is filled in before the call.
      VXQ_MenuInfo menu{};
      menu.Size = sizeof menu;
      if (plugin.GetMenuInfo(&menu) != VXQ_OK) {
        out += Row(Say(Msg::kLabelMenuCaption), Say(Msg::kGetMenuInfoFailed));
      } else {
        out += Row(Say(Msg::kLabelMenuCaption), Shown(menu.Caption));
        out += Row(Say(Msg::kLabelMenuTemplate), Shown(menu.Text));
      }
    }
    // The version record is read from the file by its path, but the export table is read from the
    // mapped image and so must come before UnloadPlugin.
    out += u"\n" + VersionRecord(path) + u"\n" + ExportTable(plugin.module);
  }
  {
    CallGuard unloading(given, Say(Msg::kCallUnloading));
    UnloadPlugin(plugin);
  }
  // Nothing is written until the plug-in has been unloaded, so the report comes out whole or not
  // at all if a call ends the process.
  return WriteOut(out) ? kExitDone : OutputFailed();
}

}  // namespace vxq::host
