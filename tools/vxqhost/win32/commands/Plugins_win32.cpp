// vxqhost plugins: the plug-ins a template would be expanded with, and the
// files of the folder that are none.
#include <windows.h>

#include "host/core/Findings.h"
#include "host/core/JsonLine.h"
#include "host/core/Messages.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "vxqhost/win32/commands/VersionRecord_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"

namespace vxq::host {

// Loads the folder, then lists the loaded plug-ins, the refused files and, for JSON, the warnings,
// all gathered in one string. Refused files are part of the listing and do not change the exit
// code; only a failure to load the folder, read the settings or write does.
int RunPlugins(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, std::nullopt, settings, error)) return Refuse(error);
  PluginSet plugins;
  // `dir` is only the folder as shown in messages; the one actually loaded is chosen separately
  // below, as the default folder has its own shown form.
  const std::u16string dir = line.plugins ? *line.plugins : ShownDefaultPluginFolder();
  if (!plugins.LoadFolder(line.plugins ? *line.plugins : DefaultPluginFolder(), dir, settings,
                          error))
    return Refuse(error);

  const bool json = JsonOutput();
  std::u16string out = json ? u"" : Say(Msg::kPluginsIn, {dir}) + u"\n";
  for (const LoadedPlugin& loaded : plugins.All()) {
    std::u16string name, fault;
    {
      // The name is asked for again because LoadOne kept only the identifier. A failed call or an
      // unreadable name gives the kNoName text, while a readable empty name stays empty.
      CallGuard guard(loaded.fileName, VendorInfoCalls());
      const VendorTexts texts(loaded.plugin, VXQ_MASK_NAME);
      if (!texts.ok() || !ReadWideText(texts.info().Name, name, fault)) name = Say(Msg::kNoName);
    }
    const std::u16string version = FileVersionOf(loaded.fullPath);
    // Not null here, since Add put every loaded identifier into the index. If a.vxq and b.vxq
    // share one, the index keeps a.vxq, so on b.vxq's row `answering` differs from `&loaded` and
    // the row names a.vxq as the one used.
    const LoadedPlugin* answering = plugins.Find(loaded.id);
    if (json) {
      out += JsonLine(u"plugin")
                 .Text(u"file", loaded.fileName)
                 .Text(u"id", loaded.id)
                 .Text(u"name", name)
                 .Text(u"version", version)
                 .Done();
      continue;
    }
    const IdentifierProblem problem = WhyNeverNamed(loaded.id);
    // An identifier no macro can name takes precedence over a shared one, so a row carries one
    // note at most.
    out += u"  " + loaded.fileName + u"  " + loaded.id + u"  " + name + u"  " + version +
           (problem != IdentifierProblem::kNone
                ? u"  " + Say(Msg::kNeverCalledRow, {NeverNamed(loaded.id, problem)})
            : answering != &loaded ? u"  " + Say(Msg::kNotUsed, {answering->fileName})
                                   : u"") +
           u"\n";
  }
  // Refused files follow all the loaded ones, not merged in by name.
  for (const RefusedPlugin& refused : plugins.Refused())
    out += json ? JsonLine(u"plugin")
                      .Text(u"file", BaseName(refused.shownPath))
                      .Text(u"message", refused.why)
                      .Done()
                : u"  " + BaseName(refused.shownPath) + u"  " + refused.why + u"\n";
  // The rows say what a program reads from the warnings.
  if (json)
    for (const Finding& warning : plugins.LoadedWarnings()) out += FindingJson(warning);
  if (json) return WriteOut(out) ? kExitDone : OutputFailed();
  // Shown only in the plain listing, and only when no file was even refused.
  if (plugins.All().empty() && plugins.Refused().empty())
    out += u"  " + Say(Msg::kNoVxqFiles) + u"\n";
  if (!WriteOut(out)) return OutputFailed();
  return kExitDone;
}

}  // namespace vxq::host
