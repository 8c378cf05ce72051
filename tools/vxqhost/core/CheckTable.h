// The table `vxqhost check` writes: a row per rule, its mark, its name in a
// column of its own and what it says, then each reason a failed rule gives,
// one a line below it:
//
//     "  ok    exports  exports the five operations by name"
//     "  FAIL  texts    every text is NUL-terminated"
//     "          - VXQ_GetVendorInfo Name: no NUL in 4096 characters"
//     "  --    menu     not tried: the module does not load"
//
// Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::host {

enum class RuleMark { kKept, kFailed, kNotTried };

// Where the text starts after the name, counted from the name's start.
inline constexpr std::size_t kRuleNameWidth = 9;

// The row of one rule and the lines of its `reasons`, each line ended.
std::u16string RuleRows(RuleMark mark, std::u16string_view name, std::u16string_view text,
                        const std::vector<std::u16string>& reasons = {});

}  // namespace vxq::host
