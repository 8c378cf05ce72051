// A field of a binary structure (a PE image, a resource) read from its
// bytes, at any alignment, in the host's byte order (little-endian, as the
// structures are). Portable: no <windows.h>.
#pragma once

#include <cstdint>
#include <cstring>

namespace vxq::host {

template <typename T>
T ReadAt(const std::uint8_t* bytes, std::uint64_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace vxq::host
