// A local clock that shows what the host says: installed into a plug-in by
// redirecting its import of GetLocalTime, for previews of a template at any
// moment and for reproducible tests.
#pragma once

#include <windows.h>

namespace vxq::host {

// The moment every fixed clock shows from now on. Set it before the calls
// that should see it; threads calling meanwhile read it as it stands.
void SetFixedTime(const SYSTEMTIME& moment);

// Gives `module` the fixed clock. False when it does not import
// GetLocalTime from kernel32.
bool InstallFixedClock(HMODULE module);

// Gives the fixed clock to every module loaded from now on, from its first
// call of GetLocalTime, in DllMain too: kernel32's export of it is pointed
// at the fixed clock, so the loader binds their imports to it. Once per
// process; false when kernel32's export could not be changed.
bool InstallFixedClockForLoading();

}  // namespace vxq::host
