// Reading a text a plug-in handed out, without trusting it. A host that
// reads up to the NUL runs off the end of the memory when the NUL is
// missing; this reader tries each page of the text before it reads it and
// stops at the first that cannot be read (WideTextReader_win32.cpp tells
// how), so a broken text is reported, not followed.
#pragma once

#include <string>

#include "vxq_abi.h"

namespace vxq::host {

// The longest text the host takes from a plug-in, in UTF-16 units.
constexpr std::size_t kLongestWideText = std::size_t{1} << 20;

// Copies the NUL-terminated UTF-16 string at `text` into `out`. False, with
// `fault` saying what is wrong, for a null pointer, an odd address, memory
// that is not readable, or a text longer than kLongestWideText units.
bool ReadWideText(const VXQ_WideChar* text, std::u16string& out, std::u16string& fault);

// Where in this program's image the reader's one instruction that may fault
// lies, and where the program goes on after a fault of it: for a debugger
// that takes the reader's faults (LeaveReadFaultsToDebugger).
struct ReadFaultPlaces {
  const void* read;     // the instruction
  const void* faulted;  // after memory that cannot be read
  const void* guarded;  // after a guard page (the reader gives its guard back)
};
ReadFaultPlaces ReadFaultPlacesHere();

// From now on, while the process has a debugger, the reader leaves its
// faults to it, which must send the program on from each as ReadFaultPlaces
// says (vxqhost's supervisor does, for its worker): it hears of a fault
// before any handler of the process does, and the reader need not put its
// own vectored handler first for every text. Without a debugger, and in a
// process that never calls this, the reader's handler takes them.
void LeaveReadFaultsToDebugger();

}  // namespace vxq::host
