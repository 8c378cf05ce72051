// The warnings of a folder's loading; see FolderWarnings.h.
#include "vxqhost/core/FolderWarnings.h"

#include <unordered_map>

#include "host/core/AsciiCase.h"
#include "host/core/Messages.h"
#include "host/core/Template.h"

namespace vxq::host {

std::u16string ClockMissedWarning(const PluginFacts& plugin) {
  return Say(Msg::kClockMissed, {plugin.fileName});
}

std::u16string ClockLateWarning(const PluginFacts& plugin) {
  return Say(Msg::kClockLate, {plugin.fileName});
}

std::vector<std::u16string> FolderWarnings(const std::vector<RefusedPlugin>& refused,
                                           const std::vector<const PluginFacts*>& loaded) {
  std::vector<std::u16string> warnings;
  for (const RefusedPlugin& file : refused)
    warnings.push_back(Say(Msg::kOthersCarryOn, {file.shownPath, file.why}));
  for (const PluginFacts* plugin : loaded) {
    if (plugin->clockMissed) warnings.push_back(ClockMissedWarning(*plugin));
    if (plugin->clockLate) warnings.push_back(ClockLateWarning(*plugin));
    const IdentifierProblem problem = WhyNeverNamed(plugin->id);
    if (problem != IdentifierProblem::kNone)
      warnings.push_back(
          Say(Msg::kNeverCalled, {plugin->shownPath, NeverNamed(plugin->id, problem)}));
  }
  // Each identifier, its ASCII letters lower-cased, and the first plug-in
  // that has it: the one that answers.
  std::unordered_map<std::u16string, const PluginFacts*> answering;
  for (const PluginFacts* plugin : loaded) {
    const PluginFacts* first = answering.try_emplace(AsciiLowered(plugin->id), plugin).first->second;
    if (first != plugin)
      warnings.push_back(Say(Msg::kSharedIdentifier,
                             {first->shownPath, plugin->shownPath, plugin->id, first->fileName}));
  }
  return warnings;
}

}  // namespace vxq::host
