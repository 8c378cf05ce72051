// version.dll's three functions for reading a module's version record,
// taken when a record is first read rather than imported: an import would
// load the library into both of the host's processes on every run (2.3 ms
// each under Wine), while only the worker reading plug-ins and the
// commands that show a record need it.
#pragma once

#include <windows.h>

namespace vxq::host {

// As GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW; when
// version.dll cannot be had, no file has a record (0, FALSE, FALSE).
DWORD VersionInfoSize(LPCWSTR path);
bool ReadVersionInfo(LPCWSTR path, DWORD size, void* data);
bool QueryVersionValue(const void* block, LPCWSTR name, void** value, UINT* length);

}  // namespace vxq::host
