/*
 * Makes GetLocalTime report one shared moment, by redirecting a module's import or kernel32's
 * export to a replacement function.
 */
#include "host/win32/FixedClock_win32.h"

#include "host/win32/ImportPatch_win32.h"

namespace vxq::host {
namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
SYSTEMTIME g_moment{};

void WINAPI FixedGetLocalTime(LPSYSTEMTIME out) {
  // The lock keeps a caller from copying a moment half overwritten by SetFixedTime.
  AcquireSRWLockShared(&g_lock);
  *out = g_moment;
  ReleaseSRWLockShared(&g_lock);
}

}  // namespace

void SetFixedTime(const SYSTEMTIME& moment) {
  AcquireSRWLockExclusive(&g_lock);
  g_moment = moment;
  ReleaseSRWLockExclusive(&g_lock);
}

bool InstallFixedClock(HMODULE module) {
  return PatchImport(module, "kernel32.dll", "GetLocalTime",
                     reinterpret_cast<const void*>(&FixedGetLocalTime));
}

bool InstallFixedClockForLoading() {
  // The static initializer runs once, even when threads race; a failure is kept too, not retried.
  static const bool installed = [] {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 != nullptr &&
           PatchExport(kernel32, "GetLocalTime", reinterpret_cast<const void*>(&FixedGetLocalTime));
  }();
  return installed;
}

}  // namespace vxq::host
