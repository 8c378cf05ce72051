/*
 * Replaces a module's view of local time with a moment held in this process, and reads such
 * moments from text. SetFixedTime stores the moment, and the function placed in the module's
 * import hands it out. A lock guards the shared moment, so a reader gets a whole value even while
 * another thread changes it. Until the first SetFixedTime the fields are all zero.
 */
#include "FixedClock.h"

#include <cstdio>
#include <cstring>

#include "ImportPatch.h"

namespace vxqhost {
namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
SYSTEMTIME g_moment{};

// Stands in for GetLocalTime in the import, so its signature and calling convention must stay the
// same.
void WINAPI FixedGetLocalTime(LPSYSTEMTIME out) {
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

bool ParseMoment(const char* text, SYSTEMTIME& moment) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int used = 0;
  const std::size_t length = std::strlen(text);
  // The %n count is compared with the length to rule out trailing text. "2007-08-02" uses all 10
  // characters; "2007-08-02 14:30" stops at 10 of 16 and goes on to the longer form.
  const bool dateOnly = std::sscanf(text, "%4u-%2u-%2u%n", &year, &month, &day, &used) == 3 &&
                        static_cast<std::size_t>(used) == length;
  if (!dateOnly) {
    used = 0;
    int fields = std::sscanf(text, "%4u-%2u-%2u %2u:%2u%n", &year, &month, &day, &hour, &minute,
                             &used);
    if (fields != 5) return false;
    // Seconds are optional, and milliseconds are looked for only after seconds. Each %n counts
    // from its own start, so it is added to the running offset.
    if (text[used] == ':') {
      int more = 0;
      if (std::sscanf(text + used, ":%2u%n", &second, &more) != 1) return false;
      used += more;
      if (text[used] == '.') {
        if (std::sscanf(text + used, ".%3u%n", &millisecond, &more) != 1) return false;
        used += more;
      }
    }
    if (static_cast<std::size_t>(used) != length) return false;
  }
  // FILETIME counts from 1601, hence the lowest year. The day is left to the conversion below,
  // which rejects 31 February.
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || hour > 23 || minute > 59 ||
      second > 59 || millisecond > 999)
    return false;

  // SystemTimeToFileTime checks the day against the month and, going back,
  // FileTimeToSystemTime supplies the day of the week.
  SYSTEMTIME candidate{};
  candidate.wYear = static_cast<WORD>(year);
  candidate.wMonth = static_cast<WORD>(month);
  candidate.wDay = static_cast<WORD>(day);
  candidate.wHour = static_cast<WORD>(hour);
  candidate.wMinute = static_cast<WORD>(minute);
  candidate.wSecond = static_cast<WORD>(second);
  candidate.wMilliseconds = static_cast<WORD>(millisecond);
  FILETIME asFileTime;
  if (!SystemTimeToFileTime(&candidate, &asFileTime) ||
      !FileTimeToSystemTime(&asFileTime, &moment))
    return false;
  return true;
}

}  // namespace vxqhost
