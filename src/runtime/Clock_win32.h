// The local clock, read afresh for every request.
#pragma once

#include "Calendar.h"

namespace vxq {

// The local date and time as the system shows it, to the millisecond.
LocalTime ReadLocalClock() noexcept;

}  // namespace vxq
