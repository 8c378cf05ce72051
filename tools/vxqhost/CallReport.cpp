/*
 * Words the reports on how a run went wrong, as UTF-16 text that the caller writes out. Faults
 * inside a call share one sentence start built from the call's description, followed by an
 * exception code, an exit status or a time limit; faults outside a call have sentences of their
 * own. A separate tally follows the output text as it is added and can then say where it stops.
 */
#include "CallReport.h"

#include <cstdio>

#include "Utf8.h"

namespace vxqhost {

using vxq::host::Ascii;

namespace {

// "hostile.vxq ended the process in VXQ_Process for the macro at <arg>:1:3"
std::u16string Named(const PluginCall& call, std::u16string_view what) {
  std::u16string text = call.plugin + u" " + std::u16string(what) + u" " + call.call;
  // An empty place means the call served no macro, so the phrase is left out.
  if (!call.place.empty()) text += u" for the macro at " + call.place;
  return text;
}

std::u16string Exception(std::uint32_t code) {
  char text[32];
  std::snprintf(text, sizeof text, " (exception 0x%08lX)", static_cast<unsigned long>(code));
  return Ascii(text);
}

// Small statuses as numbers, NTSTATUS-like ones (0xC000013A) in hex.
std::u16string Status(std::uint32_t status) {
  char text[40];
  // 3 gives "(exit status 3)" and 65535 is still decimal; from 0x10000 on, eight hex digits are
  // written.
  if (status < 0x10000)
    std::snprintf(text, sizeof text, " (exit status %lu)", static_cast<unsigned long>(status));
  else
    std::snprintf(text, sizeof text, " (exit status 0x%08lX)", static_cast<unsigned long>(status));
  return Ascii(text);
}

}  // namespace

std::u16string CrashedMessage(const PluginCall& call, std::uint32_t exception) {
  return Named(call, u"crashed") + Exception(exception);
}

std::u16string EndedMessage(const PluginCall& call, std::uint32_t exitStatus) {
  return Named(call, u"ended the process") + Status(exitStatus);
}

std::u16string HungMessage(const PluginCall& call, unsigned seconds) {
  return Named(call, u"hung") +
         Ascii(": no return within " + std::to_string(seconds) + " s (--timeout sets the limit)");
}

std::u16string ThreadCrashedMessage(std::u16string_view module, std::uint32_t exception) {
  // An empty module name means the crash could not be tied to one plug-in.
  if (module.empty()) return u"a thread a plug-in started crashed" + Exception(exception);
  return std::u16string(module) + u" crashed in a thread of its own" + Exception(exception);
}

std::u16string HostCrashedMessage(std::uint32_t exception) {
  return u"the host crashed" + Exception(exception);
}

std::u16string EndedOutsideCallsMessage(std::uint32_t exitStatus) {
  return u"the work stopped: the process ended" + Status(exitStatus) +
         u" while no plug-in call was in progress; a plug-in's own thread may have ended it";
}

// The counts carry over between calls, so text may arrive in pieces, even split inside a surrogate
// pair: the pair is counted at its first half.
void OutputTally::Add(std::u16string_view text) {
  units_ += text.size();
  for (const char16_t unit : text) {
    if (unit == u'\n') {
      ++lineEnds_;
      lastLineCharacters_ = 0;
    } else if (!vxq::host::IsLowSurrogate(unit)) {
      ++lastLineCharacters_;  // the second half of a pair is no character of its own
    }
  }
}

std::u16string OutputTally::StopsMessage() const {
  const std::string where = lastLineCharacters_ == 0
                                ? "after line " + std::to_string(lineEnds_)
                                : "in line " + std::to_string(lineEnds_ + 1) + " after " +
                                      std::to_string(lastLineCharacters_) + " characters";
  return Ascii("the output stops " + where + "; the run stopped there");
}

}  // namespace vxqhost
