// An expansion that writes its output as it goes, line by line, and what
// is said when it stops part way: by a fault of its template, a plug-in
// that crashes or runs past a limit, Ctrl+C, or an output that takes no
// more. Its status is then never 0, and the last message on standard error
// says where the output ends:
//
//     vxqhost: big.txt:1203:7: a NUL character (byte 80512)
//     vxqhost: the output ends after line 1202 of big.txt
//
// The output is written under a lock, so that whoever stops the expansion
// from another thread (the Ctrl+C handler) knows exactly which lines are
// out and lets none follow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/core/Findings.h"

namespace vxq::host {

// Starts the count for the template `source` ("<stdin>", a file as given).
void BeginPartialOutput(std::u16string_view source);

// Writes the expansion of a run of lines that ends with line `lastLine`
// of the template; false when standard output takes no more.
bool WriteLines(std::u16string_view text, std::size_t lastLine);

// Says "vxqhost: WHY" and then where the output ends (nothing more when
// no expansion is under way), and gives `status`. For any part of the host
// that stops an expansion.
int StopPartWay(const std::u16string& why, int status);
// With --json the fault alone, as an "error" record: the "text" records say
// where the output ends.
int StopPartWay(const Finding& why, int status);

// The same, neither allocating nor taking a lock for longer than
// `waitMs`: for exception filters and the Ctrl+C handler, with the text of
// their own message already written. Holds the output: nothing is written
// after it.
void WriteWhereOutputEnds(unsigned waitMs) noexcept;

// Whether an expansion is under way (begun and not stopped): whether
// WriteWhereOutputEnds says anything. For the Ctrl+C handler.
bool ExpansionUnderWay() noexcept;

}  // namespace vxq::host
