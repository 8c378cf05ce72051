// What vxqaevum.vxq's own rules say of a macro it answered or did not:
// the conditions it answers under, read from the system as the plug-in
// reads them, handed to the portable AevumWhy.h.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/core/Template.h"
#include "vxqaevum/Macro.h"

namespace vxq::host {

// Whether the module file at `path` is vxqaevum.vxq, as its version record
// says (its internal name, original file name and product name): what an
// impostor that only shares its identifier does not have.
bool IsAevumModule(const std::u16string& path);

// What vxqaevum.vxq reads of the locale while it loads, taken on the
// thread that is about to load it, just before: so that what other
// plug-ins do to the thread locale later changes nothing of its reasons.
struct AevumLocale {
  vxq::DateSettings settings;
  std::u16string shortDateForm;  // "dd.MM.yyyy"
  std::u16string localeName;     // "ru-RU"
};
AevumLocale TakeAevumLocale();

// Why vxqaevum.vxq, loaded under `locale`, has no answer to the macro at
// `site`, or nothing when its rules find no reason (then the plain "has no
// answer" stands).
std::optional<std::u16string> WhyAevumRefused(const MacroSite& site, const AevumLocale& locale);

// A note on vxqaevum.vxq's answer `answer` to the macro at `site`, the
// plug-in loaded under `locale`, or nothing.
std::optional<std::u16string> AevumNote(const MacroSite& site, std::u16string_view answer,
                                        const AevumLocale& locale);

// The clock the plug-ins see: `fixedTime` (--at), when given, else the
// local clock.
void SetAevumClock(const std::optional<SYSTEMTIME>& fixedTime);

}  // namespace vxq::host
