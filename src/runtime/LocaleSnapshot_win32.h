// The locale settings the date reader uses, taken once while the module is
// loaded, from the locale of the loading thread with the user's own
// overrides, and never read again while the module stays loaded.
#pragma once

#include "DateReader.h"

namespace vxq {

// Called by the module's start-up only.
void TakeLocaleSnapshot() noexcept;

// The snapshot; read-only once the module is loaded.
const DateSettings& LocaleDateSettings() noexcept;

}  // namespace vxq
