#include "host/win32/Paths_win32.h"

#include "host/core/PathText.h"
#include "host/win32/Wide_win32.h"

namespace vxq::host {

std::u16string ProgramPath() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return std::u16string();
    // A return value equal to the buffer size means the path was cut short. The call does not tell
    // the size it needs, so the buffer doubles.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::u16string ProgramFolder() {
  const std::u16string path = ProgramPath();
  const std::size_t slash = path.find_last_of(u"\\/");
  // An empty path, which ProgramPath gives on failure, also ends up as ".", the current folder.
  return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

std::u16string PathBesideProgram(std::u16string_view fileName) {
  return ProgramFolder() + u"\\" + std::u16string(fileName);
}

std::u16string FullPath(const std::u16string& path) {
  std::u16string full(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(W(path), static_cast<DWORD>(full.size()),
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return path;
    // On success the length leaves out the terminating null and is below the size; otherwise it is
    // the size needed, and the next round uses that.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);
  }
}

std::u16string SystemPath(const std::u16string& path) {
  // This prefix makes the system take the rest literally, so such a path is not resolved again.
  if (path.starts_with(u"\\\\?\\")) return path;
  std::u16string current(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()),
                                              reinterpret_cast<wchar_t*>(current.data()));
    if (length < current.size()) {
      current.resize(length);
      break;
    }
    current.resize(length + 1);
  }
  // "D:x": from the current folder of drive D:, which only the system knows.
  const bool driveRelative = path.size() >= 2 && path[1] == u':' &&
                             (path.size() == 2 || (path[2] != u'\\' && path[2] != u'/'));
  // For "D:x" this asks for the full path of "D:" alone, which is the current folder on that
  // drive.
  const std::u16string driveCurrent =
      driveRelative ? FullPath(path.substr(0, 2)) : std::u16string();
  return LongForm(JoinFullPath(current, path, driveCurrent));
}

PathKind KindOf(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(W(SystemPath(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

std::u16string JoinPath(const std::u16string& dir, const std::u16string& name, char16_t separator) {
  if (dir.empty()) return name;
  const char16_t last = dir.back();
  if (last == u'\\' || last == u'/') return dir + name;
  // The separator used last in dir is repeated: "a/b" and "c" give "a/b/c", while "a" and "c" give
  // "a\c" by default.
  const std::size_t used = dir.find_last_of(u"\\/");
  return dir + (used == std::u16string::npos ? separator : dir[used]) + name;
}

std::u16string BaseName(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace vxq::host
