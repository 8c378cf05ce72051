// Redirecting a loaded module's import of one function: the way a host gives
// a plug-in a clock of its own (or a failing allocator) without the plug-in
// knowing. Patching a loaded module's import reaches only the calls that go
// through its import address table from then on: not those made while it
// was loading, nor pointers it fetched with GetProcAddress. Patching the
// export of the DLL it imports from, before it loads, reaches those too.
#pragma once

#include <windows.h>

namespace vxq::host {

// Points `module`'s import of `function` from `dll` (names matched without
// regard to case for the DLL, exactly for the function) at `replacement`.
// When `original` is not null it receives the address the slot held. Returns
// false when the module imports no such function by name.
bool PatchImport(HMODULE module, const char* dll, const char* function, const void* replacement,
                 void** original = nullptr);

// Points `module`'s export of `function` at `replacement`: every module
// loaded afterwards that imports it by name from `module`, and every later
// GetProcAddress, gets `replacement`. (An export holds an address relative
// to the module's base; in a 32-bit process that arithmetic wraps, so any
// address can be written.) False when it exports no such name.
bool PatchExport(HMODULE module, const char* function, const void* replacement);

}  // namespace vxq::host
