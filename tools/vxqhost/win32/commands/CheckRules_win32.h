// The rules `vxqhost check` tries on a plug-in: the host's side of the
// interface. One table, each row a rule's name (as check-probe takes it),
// its meaning (as check shows it) and the code that tries it in a probe
// (see Probe_win32.h), in the order check shows them.
#pragma once

#include <span>
#include <string_view>

#include "host/core/Messages.h"
#include "vxqhost/win32/commands/Probe_win32.h"

namespace vxq::host {

struct CheckRule {
  const char* name;     // short name, one word
  Msg meaning;          // what a plug-in that keeps it does
  void (*run)(Probe&);  // tries it on the probe's plug-in, reporting each fault
  // Whether it calls operations of the plug-in: one that found none of
  // them exported has tried nothing and says so.
  bool callsOperations;
};

// The first rule, "loads", is kept by every module that a probe could load
// before running any rule; the others are worth trying only then.
std::span<const CheckRule> CheckRules();

// The rule of that name; null when there is none.
const CheckRule* FindCheckRule(std::u16string_view name);

}  // namespace vxq::host
