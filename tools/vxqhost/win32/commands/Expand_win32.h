// Asking the plug-ins for the answer to one macro, for expand and menu.
#pragma once

#include <string_view>

#include "host/core/Expansion.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"

namespace vxq::host {

// The answer of the plug-in the macro names, the call guarded so that a
// crash in it is reported with the macro's place in `source`; or why there
// is none, a plug-in without an answer with the short-date form it reads.
// The answer's text is valid until the next call.
Answer AskPlugin(const PluginSet& plugins, std::u16string_view source, const MacroSite& site);

// Reports on standard error every macro of the expansion of `text` that
// stayed as written.
void ReportUnexpanded(std::u16string_view source, std::u16string_view text,
                      const Expansion& expansion);

}  // namespace vxq::host
