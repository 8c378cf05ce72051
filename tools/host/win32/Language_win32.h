// The language a host program speaks (vxqhost, vxqpreview), chosen once at
// start.
#pragma once

#include "host/core/Messages.h"

namespace vxq::host {

// VXQ_LANG when it is set ("ru", "en", or a locale name such as
// "ru_RU.UTF-8": Russian for a name that starts with "ru", English for any
// other); otherwise the user's display language: Russian for Russian,
// English for every other. The Linux wrapper sets VXQ_LANG from its
// caller's locale, since the user locale Wine gives the host is fixed.
Language ChooseLanguage();

}  // namespace vxq::host
