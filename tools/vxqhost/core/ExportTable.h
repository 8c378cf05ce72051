// The export table of a module's image, read from its bytes without
// trusting them and laid out as `vxqhost info` shows it. Portable: no
// <windows.h>; the image is the loaded module (Info_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace vxq::host {

// The rows of the export table whose directory lies at `directoryRva` of
// the image of `imageSize` bytes at `image`: a row per exported address
// with every name that leads to it. Every offset is checked against the
// image; names are bytes, shown as ShownBytes shows them. Linear in the
// table's size: the names are first laid out by the address they name (a
// counting sort), then each row takes its own.
std::u16string DescribeExportTable(const std::uint8_t* image, std::uint64_t imageSize,
                                   std::uint32_t directoryRva);

}  // namespace vxq::host
