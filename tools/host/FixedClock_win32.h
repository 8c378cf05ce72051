// A local clock that shows what the host says: installed into a plug-in by
// redirecting its import of GetLocalTime, for previews of a template at any
// moment and for reproducible tests.
#pragma once

#include <windows.h>

#include "Moment.h"

namespace vxq::host {

// The moment every fixed clock shows from now on. Set it before the calls
// that should see it; threads calling meanwhile read it as it stands.
void SetFixedTime(const SYSTEMTIME& moment);

// Gives `module` the fixed clock. False when it does not import
// GetLocalTime from kernel32.
bool InstallFixedClock(HMODULE module);

// The clock reading of a moment, field for field.
SYSTEMTIME ToSystemTime(const Moment& moment);

}  // namespace vxq::host
