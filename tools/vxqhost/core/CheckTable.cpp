/*
 * Formats one rule's result as a marked row with its reasons indented below.
 */
#include "vxqhost/core/CheckTable.h"

#include "vxqhost/core/LabelledRow.h"

namespace vxq::host {

std::u16string RuleRows(RuleMark mark, std::u16string_view name, std::u16string_view text,
                        const std::vector<std::u16string>& reasons) {
  // Each mark is padded to eight characters so that the names line up; a value other than kKept or
  // kFailed shows as "--".
  const std::u16string_view shown = mark == RuleMark::kKept     ? u"  ok    "
                                    : mark == RuleMark::kFailed ? u"  FAIL  "
                                                                : u"  --    ";
  std::u16string out = std::u16string(shown) + Row(name, text, kRuleNameWidth);
  for (const std::u16string& reason : reasons) out += u"          - " + reason + u"\n";
  return out;
}

}  // namespace vxq::host
