// What the host says on standard error when something goes wrong, each
// line "vxqhost: MESSAGE"; or, with --json, on standard output as one JSON
// object per finding (host/core/Findings.h), standard error left silent.
#pragma once

#include <windows.h>

#include <string>

#include "host/core/Findings.h"

namespace vxq::host {

// --json: findings go out as JSON records on standard output. Set once,
// as soon as the command line is read.
void SetJsonOutput(bool json);
bool JsonOutput();

// Says `finding`: "vxqhost: FILE:LINE:COLUMN: MESSAGE" on standard error,
// or its JSON record on standard output (and on standard error as a line
// when standard output takes no more).
void Report(const Finding& finding);

// Prints "vxqhost: MESSAGE" on standard error (with --json, an "error"
// record) and gives kExitUsage.
int Refuse(const std::u16string& message);
int Refuse(const Finding& fault);

// Prints "vxqhost: MESSAGE" on standard error and goes on.
void Warn(const std::u16string& message);

// "vxqhost: interrupted", in the language of the messages, made once
// beforehand by PrepareInterrupted and then said on standard error by a
// Ctrl+C handler, which must not allocate.
void PrepareInterrupted();
void SayInterrupted() noexcept;
// With --json, the "error" record of the interruption and the "end" record
// with `status`, made once beforehand and written on standard output.
void PrepareInterruptedJson(int status);
void SayInterruptedJson() noexcept;

// "(error 193: the file is not a valid Win32 application.)" for a code of
// GetLastError(), in the language of the messages where the system has
// it, else in the user's language.
std::u16string SystemError(DWORD code);

// "cannot write the output (WHY)", WHY from the last error; and that
// message said on standard error with kExitUsage.
std::u16string OutputFailure();
int OutputFailed();

}  // namespace vxq::host
