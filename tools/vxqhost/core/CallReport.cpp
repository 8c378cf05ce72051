/*
 * Builds the finished sentences for a run that a plug-in stopped: Named picks the wording with or
 * without a macro's place, and a code or limit is filled in. OutputTally carries its counts from
 * one Add to the next, so StopsMessage can be asked once all output has been added.
 */
#include "vxqhost/core/CallReport.h"

#include <cstdio>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

namespace vxq::host {

namespace {

// "hostile.vxq ended the process in VXQ_Process for the macro at <arg>:1:3":
// `plain` without a place, `placed` with one.
std::u16string Named(const PluginCall& call, Msg plain, Msg placed, std::u16string_view more = {}) {
  // `more` fills the third place of `plain` but the fourth of `placed`, so the two texts number it
  // differently.
  return call.place.empty() ? Say(plain, {call.plugin, call.call, more})
                            : Say(placed, {call.plugin, call.call, call.place, more});
}

// Gives eight digits without a prefix, so 5 becomes "00000005"; Status puts "0x" in front itself.
std::u16string Hex(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(code));
  return Ascii(text);
}

std::u16string Exception(std::uint32_t code) { return Say(Msg::kExceptionCode, {Hex(code)}); }

// Small statuses as numbers, NTSTATUS-like ones (0xC000013A) in hex.
std::u16string Status(std::uint32_t status) {
  return Say(Msg::kExitStatus,
             {status < 0x10000 ? Ascii(std::to_string(status)) : u"0x" + Hex(status)});
}

}  // namespace

std::u16string CrashedMessage(const PluginCall& call, std::uint32_t exception) {
  return Named(call, Msg::kPluginCrashed, Msg::kPluginCrashedAt) + Exception(exception);
}

std::u16string EndedMessage(const PluginCall& call, std::uint32_t exitStatus) {
  return Named(call, Msg::kPluginEnded, Msg::kPluginEndedAt) + Status(exitStatus);
}

std::u16string HungMessage(const PluginCall& call, unsigned seconds) {
  return Named(call, Msg::kPluginHung, Msg::kPluginHungAt, Ascii(std::to_string(seconds)));
}

std::u16string ThreadCrashedMessage(std::u16string_view module, std::uint32_t exception) {
  if (module.empty()) return Say(Msg::kThreadCrashed) + Exception(exception);
  return Say(Msg::kModuleThreadCrashed, {module}) + Exception(exception);
}

std::u16string HostCrashedMessage(std::uint32_t exception) {
  return Say(Msg::kHostCrashed) + Exception(exception);
}

std::u16string EndedOutsideCallsMessage(std::uint32_t exitStatus) {
  return Say(Msg::kEndedOutsideCalls, {Status(exitStatus)});
}

// Text may arrive in pieces split anywhere, even inside a surrogate pair, since only the first
// half counts.
void OutputTally::Add(std::u16string_view text) {
  units_ += text.size();
  for (const char16_t unit : text) {
    if (unit == u'\n') {
      ++lineEnds_;
      lastLineCharacters_ = 0;
    } else if (!IsLowSurrogate(unit)) {
      ++lastLineCharacters_;  // the second half of a pair is no character of its own
    }
  }
}

std::u16string OutputTally::StopsMessage() const {
  if (lastLineCharacters_ == 0)
    return Say(Msg::kOutputEndsAfterOwnLine, {Ascii(std::to_string(lineEnds_))});
  return Say(Msg::kOutputEndsInOwnLine,
             {Ascii(std::to_string(lineEnds_ + 1)), Ascii(std::to_string(lastLineCharacters_))});
}

}  // namespace vxq::host
