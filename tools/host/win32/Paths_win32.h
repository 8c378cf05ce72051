// Paths as the host uses them: the program's own place, full paths for
// the system, and whether a path names a file or a folder.
#pragma once

#include <windows.h>

#include <string>

namespace vxq::host {

// The running program's full path, and the folder it lies in (no slash at
// the end).
std::u16string ProgramPath();
std::u16string ProgramFolder();

// The full path of `fileName` in the folder of the running program.
std::u16string PathBesideProgram(std::u16string_view fileName);

// The full form of `path` (GetFullPathName), or `path` when it has none.
std::u16string FullPath(const std::u16string& path);

// The form of `path` by which the system opens the file of exactly that
// name: "\\?\" and the full path ("\\?\UNC\SERVER\..." for a share).
// Without it a name such as "nul.txt", "com1.txt", "con" or one that ends in
// a dot or a space would reach a device or another file. Every file and
// folder the user names is opened, loaded and told apart by this form.
std::u16string SystemPath(const std::u16string& path);

enum class PathKind { kMissing, kFile, kFolder };
// What `path` names, looked up by its SystemPath.
PathKind KindOf(const std::u16string& path);

// "DIR\NAME" with one separator between them, DIR kept as written: the
// separator DIR uses, or `separator` when it has none.
std::u16string JoinPath(const std::u16string& dir, const std::u16string& name,
                        char16_t separator = u'\\');

// The last part of a path.
std::u16string BaseName(const std::u16string& path);

}  // namespace vxq::host
