// vxqhost expand: a template in, the expanded text out.
#include <windows.h>

#include "Commands.h"
#include "Console_win32.h"
#include "PluginSet_win32.h"

namespace vxqhost {

int RunExpand(const CommandLine& line) {
  LoadSettings settings;
  std::u16string error;
  if (!ReadLoadSettings(line.locale, line.at, settings, error)) return Refuse(error);

  // Messages name the template "<arg>" or "<stdin>", as a compiler names a
  // file, with the line and column of the macro.
  std::u16string text, source;
  if (line.operands.empty() || line.operands[0] == u"-") {
    source = u"<stdin>";
    if (!ReadStandardInput(text, error)) return Refuse(u"standard input: " + error);
  } else {
    source = u"<arg>";
    text = line.operands[0];
  }

  PluginSet plugins;
  if (!plugins.LoadFolder(line.plugins ? *line.plugins : ProgramFolder(), settings, error))
    return Refuse(error);

  std::size_t left = 0;
  std::u16string out = ExpandTemplate(text, plugins, source, left);
  // A template from the command line has no line end of its own; one from
  // a stream keeps exactly what it had.
  if (source == u"<arg>" && (out.empty() || (out.back() != u'\n' && out.back() != u'\r')))
    out += u'\n';
  if (!WriteOut(out)) return Refuse(u"cannot write the output");
  return left == 0 ? kExitDone : kExitLeft;
}

}  // namespace vxqhost
