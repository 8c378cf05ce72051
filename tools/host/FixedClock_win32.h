// A local clock that shows what the host says: installed into a plug-in by
// redirecting its import of GetLocalTime, for previews of a template at any
// moment and for reproducible tests.
#pragma once

#include <windows.h>

namespace vxqhost {

// The moment every fixed clock shows from now on. Set it before the calls
// that should see it; threads calling meanwhile read it as it stands.
void SetFixedTime(const SYSTEMTIME& moment);

// Gives `module` the fixed clock. False when it does not import
// GetLocalTime from kernel32.
bool InstallFixedClock(HMODULE module);

// Reads "YYYY-MM-DD HH:MM[:SS[.mmm]]" (or the date alone, meaning 00:00)
// into `moment`, the day of the week included. False when it is no valid
// moment of the years 1601 to 9999.
bool ParseMoment(const char* text, SYSTEMTIME& moment);

}  // namespace vxqhost
