// Paths as text: the full form of a path the user gave, made without the
// system's help, so that nothing of its name is read as a device ("nul",
// "com1.txt") or dropped (dots and spaces at the end of a name), as the
// system's own path functions do. Portable: no <windows.h>.
#pragma once

#include <string>
#include <string_view>

namespace vxq::host {

// The full path of `path` in the folder `current` (itself full: "C:\dir" or
// "\\server\share\dir"): "\" between parts, "." and ".." resolved, every
// other part kept exactly as written. A path with a drive but no root
// ("D:x") is taken from `driveCurrent`, the current folder of that drive.
// `path` may already be full; "/" and "\" both separate.
std::u16string JoinFullPath(std::u16string_view current, std::u16string_view path,
                            std::u16string_view driveCurrent = {});

// The "\\?\" form of a full path: "\\?\C:\dir\x", "\\?\UNC\server\share\x".
std::u16string LongForm(std::u16string_view full);

// What a Linux name of a file descriptor ("/dev/stdin", "/dev/fd/N",
// "/proc/self/fd/N") names: standard input, another descriptor, or none
// (an ordinary path).
enum class Descriptor { kNone, kStandardInput, kOther };
Descriptor DescriptorNamed(std::u16string_view path);

}  // namespace vxq::host
