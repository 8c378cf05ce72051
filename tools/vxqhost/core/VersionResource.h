// A version resource (VS_VERSIONINFO) read from its bytes, without
// trusting them, and laid out as `vxqhost info` shows it. Portable: no
// <windows.h>; the bytes come from the system (VersionRecord_win32.h).
//
// The resource is a tree of nodes (VS_VERSIONINFO, StringFileInfo,
// StringTable, String, VarFileInfo, Var), each its length in bytes, the
// length of its value (in characters for text, in bytes otherwise), its
// type (1 text, 0 binary), its key, then its value and its children, each
// on a 32-bit boundary counted from the start of the resource. A length
// that points past its parent ends the reading there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vxq::host {

// The rows below the "Version record" label: the fixed part (file and
// product version, file OS, file type), each translation, each string
// table with its strings; "(malformed)" when not even the root can be read.
std::u16string DescribeVersionResource(const std::uint8_t* data, std::size_t size);

// "1.2.2.0": a version as the two 32-bit halves of the fixed part give it.
std::string VersionQuad(std::uint32_t high, std::uint32_t low);

}  // namespace vxq::host
