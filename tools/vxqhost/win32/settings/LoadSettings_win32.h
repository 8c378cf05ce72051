// What every plug-in gets before and after it loads: the thread locale
// (--locale), which decides the short-date form it reads, and the fixed
// clock (--at), installed into its import of GetLocalTime.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vxq::host {

struct LoadSettings {
  std::optional<LCID> threadLocale;     // set on the thread before the first load
  std::optional<SYSTEMTIME> fixedTime;  // the fixed clock, installed after each load
  // The fixed clock also reaches a plug-in while it loads (DllMain):
  // installed for every module loaded after --at was read.
  bool fixedWhileLoading = false;
};

// Reads --locale and --at into `settings` and sets the thread locale at
// once. Nothing, with `error`, for a locale the system cannot set as a
// thread locale (a name it does not know, or one it knows without an
// LCID of its own) or a moment that does not exist.
bool ReadLoadSettings(const std::optional<std::u16string>& locale,
                      const std::optional<std::u16string>& at, LoadSettings& settings,
                      std::u16string& error);

// The ANSI code page of the locale that --locale NAME names, read as
// ReadLoadSettings reads it: 0 for a locale that has none (one written in
// Unicode only, such as hi-IN), nothing for a name the system does not know.
std::optional<UINT> AnsiCodePageOf(const std::u16string& locale);

}  // namespace vxq::host
