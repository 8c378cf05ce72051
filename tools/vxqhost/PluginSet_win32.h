// The plug-ins a host has loaded, and the expansion of a template with them.
//
// A module counts as a plug-in when it loads, exports the five operations
// by name, and names itself: VXQ_GetVendorInfo with Mask 1 gives its
// identifier, and VXQ_FreeVendorInfo hands that text back at once. Macros
// go to the plug-in whose identifier equals the macro's, ASCII letters
// compared without regard to case; when two plug-ins share an identifier,
// the first in the order of their file names answers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Plugin.h"

namespace vxqhost {

struct LoadedPlugin {
  std::u16string fileName;  // as in messages: "vxqaevum.vxq"
  std::u16string id;
  Plugin plugin;
};

// What every loaded plug-in gets before and after LoadLibrary.
struct LoadSettings {
  std::optional<LCID> threadLocale;     // set before the first load
  std::optional<SYSTEMTIME> fixedTime;  // the fixed clock, installed after each load
};

class PluginSet {
 public:
  PluginSet() = default;
  PluginSet(const PluginSet&) = delete;
  PluginSet& operator=(const PluginSet&) = delete;
  ~PluginSet();  // unloads them all

  // Loads the module at `path` (a full path). False with `error` when it is
  // no plug-in.
  bool Load(const std::u16string& path, const LoadSettings& settings, std::u16string& error);

  // Loads every "*.vxq" of the folder `dir`, in the order of their names.
  bool LoadFolder(const std::u16string& dir, const LoadSettings& settings, std::u16string& error);

  const LoadedPlugin* Find(std::u16string_view id) const;
  const std::vector<LoadedPlugin>& All() const { return plugins_; }

 private:
  std::vector<LoadedPlugin> plugins_;
};

// Expands the macros of `text` with `plugins`. A macro no plug-in claims, a
// broken one, and one whose plug-in has no answer stay as written, each
// reported on standard error as "SOURCE:LINE:COLUMN: ..."; `left` counts
// them.
std::u16string ExpandTemplate(std::u16string_view text, const PluginSet& plugins,
                              std::u16string_view source, std::size_t& left);

// Applies --locale and --at to `settings`; false with `error` for an
// unknown locale name or a moment that is none.
bool ReadLoadSettings(const std::optional<std::u16string>& locale,
                      const std::optional<std::u16string>& at, LoadSettings& settings,
                      std::u16string& error);

// The full form of `path`, for LoadLibrary and FindFirstFile.
std::u16string FullPath(const std::u16string& path);

// The folder vxqhost.exe lies in, and its own path.
std::u16string ProgramFolder();
std::u16string ProgramPath();

// Whether two identifiers are the same, ASCII letters compared without
// regard to case.
bool SameId(std::u16string_view a, std::u16string_view b);

// "(error 193: %1 is not a valid Win32 application.)" for GetLastError().
std::u16string SystemError(DWORD code);

// Win32 takes wchar_t, the host keeps char16_t: the same 16-bit units.
inline const wchar_t* W(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace vxqhost
