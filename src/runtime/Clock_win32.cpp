#include "Clock_win32.h"

#include <windows.h>

namespace vxq {

LocalTime ReadLocalClock() noexcept {
  // Called directly each time (never through a saved pointer), so that a
  // host can see the module's import of it and give it a clock of its own.
  SYSTEMTIME st;
  GetLocalTime(&st);
  return {{st.wYear, st.wMonth, st.wDay}, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

}  // namespace vxq
