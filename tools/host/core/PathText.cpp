/*
 * Builds full paths by cutting text into a root and a list of parts. JoinFullPath chooses the root
 * by how the path begins, stacks the parts of the base folder and then those of the path, and
 * joins them with backslashes. LongForm only puts a prefix on its input and resolves no dots, so
 * it takes a path that is already full.
 */
#include "host/core/PathText.h"

#include <vector>

namespace vxq::host {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool HasDrive(std::u16string_view path) {
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// The root of a full path ("C:" or "\\server\share") and the rest.
std::u16string_view RootOf(std::u16string_view full, std::u16string_view& rest) {
  if (HasDrive(full)) {
    rest = full.substr(2);
    return full.substr(0, 2);
  }
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
    // "\\server\share": two parts after the leading separators.
    std::size_t at = 2, parts = 0;
    // For "\\server\share\dir" the first pass steps over the separator after "server" and the
    // second stops at the one after "share", leaving "\dir" as the rest. A lone "\\server" becomes
    // the root whole.
    while (at < full.size() && parts < 2) {
      while (at < full.size() && !IsSeparator(full[at])) ++at;
      ++parts;
      if (parts < 2 && at < full.size()) ++at;
    }
    rest = full.substr(at);
    return full.substr(0, at);
  }
  rest = full;
  return {};
}

void AddParts(std::u16string_view path, std::vector<std::u16string_view>& parts) {
  std::size_t at = 0;
  // The end of the path is a valid start too: an empty path or a trailing separator gives one
  // empty part, which is dropped.
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view part = path.substr(at, end - at);
    if (part == u"..") {
      // With no part left to remove, ".." does nothing, so "C:\..\x" stays under its root as
      // "C:\x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
}

}  // namespace

std::u16string JoinFullPath(std::u16string_view current, std::u16string_view path,
                            std::u16string_view driveCurrent) {
  std::u16string_view root, rest;
  std::vector<std::u16string_view> parts;
  const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (unc || (HasDrive(path) && path.size() > 2 && IsSeparator(path[2]))) {
    root = RootOf(path, rest);  // full already
  } else if (HasDrive(path)) {
    std::u16string_view driveRest;
    // With "D:\work" as the drive's folder "D:x" becomes "D:\work\x"; with none given it becomes
    // "D:\x".
    const std::u16string_view base = driveCurrent.empty() ? path.substr(0, 2) : driveCurrent;
    root = RootOf(base, driveRest);
    if (root.empty()) root = path.substr(0, 2);
    AddParts(driveRest, parts);
    rest = path.substr(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    root = RootOf(current, rest);  // the root of the current drive
    rest = path;
  } else {
    std::u16string_view currentRest;
    root = RootOf(current, currentRest);
    AddParts(currentRest, parts);
    rest = path;
  }
  AddParts(rest, parts);
  std::u16string full(root);
  for (const std::u16string_view part : parts) (full += u'\\') += part;
  // A bare "C:" would mean the current folder of that drive, not its root.
  if (parts.empty()) full += u'\\';
  return full;
}

std::u16string LongForm(std::u16string_view full) {
  // A path that has the prefix comes back unchanged, so applying this twice adds nothing.
  if (full.starts_with(u"\\\\?\\")) return std::u16string(full);
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1]))
    return u"\\\\?\\UNC\\" + std::u16string(full.substr(2));
  return u"\\\\?\\" + std::u16string(full);
}

Descriptor DescriptorNamed(std::u16string_view path) {
  for (const std::u16string_view prefix : {u"/dev/fd/", u"/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    // The number is compared as text: "/dev/fd/0" is standard input, while "/dev/fd/00" and
    // "/dev/fd/" count as other descriptors.
    return path.substr(prefix.size()) == u"0" ? Descriptor::kStandardInput : Descriptor::kOther;
  }
  return path == u"/dev/stdin" ? Descriptor::kStandardInput : Descriptor::kNone;
}

}  // namespace vxq::host
