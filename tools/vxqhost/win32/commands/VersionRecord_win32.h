// A module's version record (its VS_VERSIONINFO resource) as `info` and
// `plugins` show it.
#pragma once

#include <string>

namespace vxq::host {

// The file version of the record, "1.2.2.0", or "(no version record)".
std::u16string FileVersionOf(const std::u16string& path);

// The whole record as rows for `info`: the fixed part, the translations,
// every string of every table; "(none)", "(unreadable)" or "(malformed)"
// when that is what there is.
std::u16string VersionRecord(const std::u16string& path);

}  // namespace vxq::host
