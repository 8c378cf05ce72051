// Loading plug-ins and finding the one a macro names.
//
// A module counts as a plug-in when it is a 32-bit Windows DLL, loads,
// exports the five operations by name, and names itself: VXQ_GetVendorInfo
// with Mask 1 gives its identifier, and VXQ_FreeVendorInfo hands that text
// back at once. A folder's plug-ins are its "*.vxq" files in the order of
// their names; one that is no plug-in is set aside with the reason, and
// the others carry on. Of names that differ only in case (possible on
// Linux), only the first is loaded: Windows would give the others its
// module, since it finds a loaded module by its name, case ignored. Macros go to the plug-in whose
// identifier equals the macro's, ASCII letters compared without regard to case; when two plug-ins
// share an identifier, the first in the order of their file names answers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "aevum/Aevum_win32.h"
#include "host/core/Findings.h"
#include "host/core/Template.h"
#include "host/win32/Plugin_win32.h"
#include "vxqhost/win32/settings/LoadSettings_win32.h"

namespace vxq::host {

struct LoadedPlugin {
  std::u16string shownPath;  // as in messages: the path as the user wrote it
  std::u16string fullPath;   // as loaded
  std::u16string fileName;   // "vxqaevum.vxq"
  std::u16string id;
  bool clockMissed = false;  // --at given, but it does not call GetLocalTime of kernel32
  bool clockLate = false;    // --at given, but it got the fixed clock only after it loaded
  // When it is vxqaevum.vxq (by its version record and its identifier),
  // what it read of the locale as it loaded: the host gives its reasons.
  std::optional<AevumLocale> aevum;
  Plugin plugin;
};

// "faulty.vxq does not call GetLocalTime of kernel32; --at does not reach
// its clock"
std::u16string ClockMissedWarning(const LoadedPlugin& plugin);

// "faulty.vxq got the --at clock only after it loaded; a clock it read
// while loading showed the real time"
std::u16string ClockLateWarning(const LoadedPlugin& plugin);

// A file of the folder that is no plug-in, and why.
struct RefusedPlugin {
  std::u16string shownPath;
  std::u16string why;  // "is not a Windows DLL (no MZ header)"
};

class PluginSet {
 public:
  PluginSet() = default;
  PluginSet(const PluginSet&) = delete;
  PluginSet& operator=(const PluginSet&) = delete;
  ~PluginSet();  // unloads them, last loaded first, each call guarded

  // Loads the module at `path`, shown in messages as `shownPath`. Nothing,
  // with `why` set, when it is no plug-in; the module is unloaded then.
  static std::optional<LoadedPlugin> LoadOne(const std::u16string& path,
                                             const std::u16string& shownPath,
                                             const LoadSettings& settings, std::u16string& why);

  // Loads every "*.vxq" of the folder `dir`, shown in messages as
  // `shownDir` (as the user wrote it). False with `error` only when `dir`
  // is no folder; each file that is no plug-in is kept in Refused().
  bool LoadFolder(const std::u16string& dir, const std::u16string& shownDir,
                  const LoadSettings& settings, std::u16string& error);

  void Add(LoadedPlugin plugin);

  // The plug-in that answers macros with the identifier `id`, or null. One
  // look-up in an index, whatever the number of plug-ins.
  const LoadedPlugin* Find(std::u16string_view id) const;

  const std::vector<LoadedPlugin>& All() const { return plugins_; }
  const std::vector<RefusedPlugin>& Refused() const { return refused_; }

  // The warnings of a folder's loading, each naming its plug-in's file:
  // every file refused, then those of LoadedWarnings.
  std::vector<Finding> Warnings() const;
  // Every plug-in --at does not reach, every identifier that no macro can
  // name, every identifier that two plug-ins share.
  std::vector<Finding> LoadedWarnings() const;

 private:
  std::vector<LoadedPlugin> plugins_;
  std::vector<RefusedPlugin> refused_;
  // Each identifier, its ASCII letters lower-cased, and the first plug-in
  // (an index into plugins_) that has it.
  std::unordered_map<std::u16string, std::size_t> byId_;
};

}  // namespace vxq::host
