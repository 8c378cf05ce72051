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

std::vector<Finding> FolderWarnings(const std::vector<RefusedPlugin>& refused,
                                    const std::vector<const PluginFacts*>& loaded) {
  std::vector<Finding> warnings;
  auto warn = [&](const std::u16string& file, std::u16string message) {
    warnings.push_back(
        {.kind = FindingKind::kWarning, .plugin = file, .message = std::move(message)});
  };
  // Callers must pass `loaded` in the order of file names, as nothing here sorts; that order also
  // decides which plug-in is said to answer for a shared identifier.
  for (const RefusedPlugin& file : refused)
    warn(file.fileName, Say(Msg::kOthersCarryOn, {file.shownPath, file.why}));
  for (const PluginFacts* plugin : loaded) {
    if (plugin->clockMissed) warn(plugin->fileName, ClockMissedWarning(*plugin));
    if (plugin->clockLate) warn(plugin->fileName, ClockLateWarning(*plugin));
    // The checks are independent of one another, so one plug-in can draw several warnings, its
    // clock's before its identifier's.
    const IdentifierProblem problem = WhyNeverNamed(plugin->id);
    if (problem != IdentifierProblem::kNone)
      warn(plugin->fileName,
           Say(Msg::kNeverCalled, {plugin->shownPath, NeverNamed(plugin->id, problem)}));
  }
  // Each identifier, its ASCII letters lower-cased, and the first plug-in
  // that has it: the one that answers.
  std::unordered_map<std::u16string, const PluginFacts*> answering;
  // A second pass, so that shared identifiers are reported after every plug-in's own warnings and
  // not between them.
  for (const PluginFacts* plugin : loaded) {
    // try_emplace leaves an existing entry alone and returns it, so a plug-in new to the map gets
    // itself back and draws no warning. With the ids "Abc", "abc" and "ABC", the second and the
    // third are each warned of against the first.
    const PluginFacts* first = answering.try_emplace(AsciiLowered(plugin->id), plugin).first->second;
    if (first != plugin)
      warn(plugin->fileName, Say(Msg::kSharedIdentifier, {first->shownPath, plugin->shownPath,
                                                          plugin->id, first->fileName}));
  }
  return warnings;
}

}  // namespace vxq::host
