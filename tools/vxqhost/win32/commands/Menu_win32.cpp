// vxqhost menu: a plug-in's menu caption and template, and what the
// template expands to. The texts are read with the careful reader, so a
// broken one shows as what is wrong with it.
#include <windows.h>

#include <optional>
#include <string>

#include "aevum/Aevum_win32.h"
#include "host/core/Expansion.h"
#include "host/core/Findings.h"
#include "host/core/JsonLine.h"
#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Pe_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/core/LabelledRow.h"
#include "vxqhost/win32/commands/Expand_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"

namespace vxq::host {

// Loads the one plug-in, reads its menu texts and expands the template against a set that holds
// only that plug-in. Problems found before the menu call are refusals or warnings; a failed
// VXQ_GetMenuInfo, an unreadable template or a macro left unexpanded gives kExitFaults.
int RunMenu(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);
  SetAevumClock(settings.fixedTime);
  const std::u16string& given = line.operands[0];
  const std::u16string path = SystemPath(given);
  if (const std::optional<std::u16string> why = NotAModuleFile(path))
    return Refuse(given + u" " + *why);
  std::u16string why;
  std::optional<LoadedPlugin> loaded = PluginSet::LoadOne(path, given, settings, why);
  if (!loaded) return Refuse(Say(Msg::kPathAndWhy, {given, why}));
  // A copy, because `loaded` is moved into the set further down while `warn` captures this name by
  // reference and is still called after that.
  const std::u16string fileName = loaded->fileName;
  auto warn = [&](std::u16string message) {
    Report({.kind = FindingKind::kWarning, .plugin = fileName, .message = std::move(message)});
  };
  // At most one of these two warnings appears: LoadOne sets clockLate only when clockMissed is
  // false.
  if (loaded->clockMissed) warn(ClockMissedWarning(*loaded));
  if (loaded->clockLate) warn(ClockLateWarning(*loaded));
  if (const auto problem = WhyNeverNamed(loaded->id); problem != IdentifierProblem::kNone)
    warn(Say(Msg::kNeverCalled, {given, NeverNamed(loaded->id, problem)}));
  // AskPlugin looks plug-ins up in a PluginSet, so the single one is put into a set. The set's
  // destructor also unloads it, guarded, on every return from here on. The reference below stays
  // valid because nothing more is added.
  PluginSet plugins;
  plugins.Add(std::move(*loaded));
  const Plugin& plugin = plugins.All().front().plugin;

  VXQ_MenuInfo menu{};
  menu.Size = sizeof menu;
  // Starts as a failure, so only a call that returns VXQ_OK lets the texts be read.
  int32_t result = VXQ_FAILED;
  {
    CallGuard guard(given, Say(Msg::kCallIn, {Ascii(kGetMenuInfoExport)}));
    result = plugin.GetMenuInfo(&menu);
  }
  if (result != VXQ_OK) {
    warn(Say(Msg::kMenuInfoFailed, {given}));
    return kExitFaults;
  }
  std::u16string caption, text, fault;
  // An unreadable caption is merely replaced by its fault, as nothing depends on it. An unreadable
  // template leaves nothing to expand, so that case ends the command below.
  if (!ReadWideText(menu.Caption, caption, fault)) caption = u"(" + fault + u")";
  if (!ReadWideText(menu.Text, text, fault)) {
    // With JSON output the fault goes out as a warning and no "menu" line is written, so a program
    // never takes the fault for a template.
    if (JsonOutput()) {
      warn(Say(Msg::kLabelTemplate) + u" (" + fault + u")");
      return kExitFaults;
    }
    if (!WriteOut(Row(Say(Msg::kLabelCaption), caption) +
                  Row(Say(Msg::kLabelTemplate), u"(" + fault + u")")))
      return OutputFailed();
    return kExitFaults;
  }
  // The menu texts stay the plug-in's until it is unloaded; none is freed.
  const std::u16string source = u"<menu>";
  // Each answer's text is valid only until the next AskPlugin call, so Expand must use it before
  // asking about the next macro. `source` stands where a file name would in reports, as the
  // template comes from no file.
  const Expansion expansion =
      Expand(text, [&](const MacroSite& site) { return AskPlugin(plugins, source, site); });
  if (JsonOutput()) {
    // The menu first, then what expanding its template found.
    if (!WriteOut(JsonLine(u"menu")
                      .Text(u"plugin", fileName)
                      .Text(u"caption", caption)
                      .Text(u"template", text)
                      .Text(u"expansion", expansion.text)
                      .Done()))
      return OutputFailed();
    ReportUnexpanded(source, text, expansion);
    return expansion.unexpanded.empty() ? kExitDone : kExitFaults;
  }
  // Here the unexpanded macros are reported before the rows, the reverse of the JSON order.
  ReportUnexpanded(source, text, expansion);
  if (!WriteOut(Row(Say(Msg::kLabelCaption), caption) + Row(Say(Msg::kLabelTemplate), text) +
                Row(Say(Msg::kLabelExpandsTo), expansion.text)))
    return OutputFailed();
  // One macro left as written is enough for kExitFaults, even though all the rows were written.
  return expansion.unexpanded.empty() ? kExitDone : kExitFaults;
}

}  // namespace vxq::host
