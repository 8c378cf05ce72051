// The rules `vxqhost check` tries on a plug-in: the host's side of the
// interface. Each rule runs in a child process of its own ("vxqhost
// check-probe RULE PLUGIN"), so a plug-in that crashes or hangs fails that
// row and leaves the checker and the other rules alone. Portable: the table
// only.
#pragma once

#include <cstddef>

namespace vxqhost {

struct CheckRule {
  const char* name;     // the rule's short name, as check-probe takes it
  const char* meaning;  // what a plug-in that keeps it does
};

inline constexpr CheckRule kCheckRules[] = {
    {"loads", "LoadLibrary loads the module"},
    {"exports", "the five operations are exported by name"},
    {"size", "a record with a wrong Size gets -1 and is left untouched"},
    {"mask", "VXQ_GetVendorInfo fills exactly the texts Mask asks for"},
    {"texts", "every text is NUL-terminated UTF-16 outside the process heap"},
    {"free", "the free operations answer 0"},
    {"null", "null pointers crash no operation"},
};

inline constexpr std::size_t kCheckRuleCount = sizeof kCheckRules / sizeof kCheckRules[0];

// What a probe writes on its standard output, one line per finding:
// "vxq-check:pass" once at the end, or "vxq-check:fail:REASON" per fault.
inline constexpr char kProbeMark[] = "vxq-check:";

}  // namespace vxqhost
