// What the host says on standard error when something goes wrong, each
// line "vxqhost: MESSAGE".
#pragma once

#include <windows.h>

#include <string>

namespace vxq::host {

// Prints "vxqhost: MESSAGE" on standard error and gives kExitUsage.
int Refuse(const std::u16string& message);

// Prints "vxqhost: MESSAGE" on standard error and goes on.
void Warn(const std::u16string& message);

// "vxqhost: interrupted", in the language of the messages, made once
// beforehand by PrepareInterrupted and then said on standard error by a
// Ctrl+C handler, which must not allocate.
void PrepareInterrupted();
void SayInterrupted() noexcept;

// "(error 193: the file is not a valid Win32 application.)" for a code of
// GetLastError(), in the language of the messages where the system has
// it, else in the user's language.
std::u16string SystemError(DWORD code);

// "cannot write the output (WHY)", WHY from the last error; and that
// message said on standard error with kExitUsage.
std::u16string OutputFailure();
int OutputFailed();

}  // namespace vxq::host
