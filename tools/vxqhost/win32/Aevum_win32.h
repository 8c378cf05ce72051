// What vxqaevum.vxq's own rules say of a macro it answered or did not:
// the conditions it answers under, read from the system as the plug-in
// reads them, handed to the portable AevumWhy.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "LoadSettings_win32.h"
#include "Template.h"

namespace vxqhost {

// The identifier of the plug-in whose rules the host knows.
inline constexpr std::u16string_view kAevumId = u"aevum";

// Why vxqaevum.vxq has no answer to the macro at `site`, or nothing when
// its rules find no reason (then the plain "has no answer" stands).
std::optional<std::u16string> WhyAevumRefused(const vxq::host::MacroSite& site);

// A note on an answer of vxqaevum.vxq, or nothing.
std::optional<std::u16string> AevumNote(const vxq::host::MacroSite& site);

// The clock the plug-ins see: --at, when given, else the local clock.
void SetAevumClock(const LoadSettings& settings);

}  // namespace vxqhost
