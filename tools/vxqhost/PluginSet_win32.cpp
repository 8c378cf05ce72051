/*
 * Finds the "*.vxq" files of a folder, loads them one after another and answers lookups by
 * identifier among those that prove to be plug-ins. LoadFolder sorts the names and hands each to
 * LoadOne; what that accepts goes through Add into plugins_ and the index byId_, and what it turns
 * away lands in refused_ with the reason. Warnings reads these lists, so it is of use once loading
 * is over. Loading, identifying and unloading a module each run under a CallGuard that names the
 * file and the step.
 */
#include "PluginSet_win32.h"

#include <algorithm>

#include "AsciiCase.h"
#include "CallGuard_win32.h"
#include "Commands.h"
#include "Diagnostics_win32.h"
#include "FixedClock_win32.h"
#include "Invocation_win32.h"
#include "Paths_win32.h"
#include "Pe_win32.h"
#include "Utf8.h"
#include "WideTextReader_win32.h"

namespace vxqhost {

using vxq::host::Ascii;
using vxq::host::SameIgnoringAsciiCase;
using vxq::host::W;

namespace {

// The name must be longer than the suffix, so "a.vxq" and "A.VXQ" pass while a file called just
// ".vxq" does not.
bool EndsWithVxq(std::u16string_view name) {
  constexpr std::u16string_view kSuffix = u".vxq";
  return name.size() > kSuffix.size() &&
         SameIgnoringAsciiCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

}  // namespace

// Takes plug-ins off the back one at a time, so the last loaded goes first and each guard names
// the one being unloaded.
PluginSet::~PluginSet() {
  while (!plugins_.empty()) {
    CallGuard guard(plugins_.back().fileName, u"while unloading");
    plugins_.pop_back();
  }
}

// Tests run from the file inward: kind of path, file contents, load, exports, identifier. Each
// failure returns nullopt with `why` worded to follow the shown path in a warning.
std::optional<LoadedPlugin> PluginSet::LoadOne(const std::u16string& path,
                                               const std::u16string& shownPath,
                                               const LoadSettings& settings, std::u16string& why) {
  switch (vxq::host::KindOf(path)) {
    case vxq::host::PathKind::kMissing: why = u"does not exist"; return std::nullopt;
    case vxq::host::PathKind::kFolder: why = u"is a folder, not a plug-in"; return std::nullopt;
    case vxq::host::PathKind::kFile: break;
  }
  if (std::optional<std::u16string> problem = vxq::host::NotADll(path)) {
    why = *problem;
    return std::nullopt;
  }
  // Set again before each load, so a locale change an earlier plug-in made on this thread does not
  // carry over into this one's start-up code.
  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  LoadedPlugin loaded;
  loaded.shownPath = shownPath;
  loaded.fullPath = path;
  loaded.fileName = vxq::host::BaseName(path);
  {
    CallGuard guard(loaded.fileName, u"while loading");
    if (!vxq::host::LoadPlugin(W(path), loaded.plugin)) {
      // The error code is read while the guard still stands, before its destructor can run and
      // disturb the last error.
      why = u"does not load " + SystemError(GetLastError());
      return std::nullopt;
    }
  }
  // A module that is no plug-in is let go at once, the call guarded too.
  auto refuse = [&](std::u16string reason) {
    why = std::move(reason);
    CallGuard guard(loaded.fileName, u"while unloading");
    vxq::host::UnloadPlugin(loaded.plugin);
    return std::optional<LoadedPlugin>();
  };
  const vxq::host::Plugin& p = loaded.plugin;
  // This must precede the vendor query below, which relies on the exports being there.
  if (const char* missing = p.FirstMissingExport())
    return refuse(u"is not a plug-in: it does not export " + Ascii(missing) + u" (see " +
                  ProgramName() + u" check)");
  std::u16string fault;
  bool named = false;
  {
    CallGuard guard(loaded.fileName, u"in VXQ_GetVendorInfo or VXQ_FreeVendorInfo");
    // Declared after the guard, so it is destroyed first, with the guard still in place. The
    // identifier is copied into `loaded.id` before that.
    const vxq::host::VendorTexts texts(p, VXQ_MASK_ID);
    named = texts.ok() && vxq::host::ReadWideText(texts.info().Id, loaded.id, fault) &&
            !loaded.id.empty();
  }
  if (!named) return refuse(u"is not a plug-in: it gives no identifier");
  // At most one of the two flags is set, and neither without a fixed time: missed means the clock
  // could not be installed in this module, late means it could, but was not in force during the
  // load.
  loaded.clockMissed = settings.fixedTime && !vxq::host::InstallFixedClock(p.module);
  loaded.clockLate = settings.fixedTime && !loaded.clockMissed && !settings.fixedWhileLoading;
  return loaded;
}

// Fails only when the folder is not there. A refused file does not stop the others, and a folder
// without plug-ins still gives true.
bool PluginSet::LoadFolder(const std::u16string& dir, const std::u16string& shownDir,
                           const LoadSettings& settings, std::u16string& error) {
  const std::u16string folder = vxq::host::SystemPath(dir);
  if (vxq::host::KindOf(folder) != vxq::host::PathKind::kFolder) {
    error = u"no folder " + shownDir;
    return false;
  }
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(W(vxq::host::JoinPath(folder, u"*.vxq")), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // "*.vxq" also matches by the short 8.3 name ("ABCDEF~1.VXQ" for
      // "abcdefgh.vxqx"), so the long name is checked again.
      const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithVxq(name))
        names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // The search promises no order of its own, and the order matters: it decides which of two equal
  // identifiers Add registers.
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareStringOrdinal(W(a), -1, W(b), -1, TRUE) == CSTR_LESS_THAN;
  });
  for (const std::u16string& name : names) {
    const std::u16string shown = vxq::host::JoinPath(shownDir, name, ShownSeparator());
    std::u16string why;
    std::optional<LoadedPlugin> loaded =
        LoadOne(vxq::host::JoinPath(folder, name), shown, settings, why);
    if (!loaded) {
      refused_.push_back({shown, why});
      continue;
    }
    Add(std::move(*loaded));
  }
  return true;
}

namespace {

std::u16string IdKey(std::u16string_view id) {
  std::u16string key(id);
  for (char16_t& c : key) c = vxq::host::AsciiLower(c);
  return key;
}

}  // namespace

// The index is taken before the push, so it is the place the plug-in is about to get. try_emplace
// leaves an existing key alone: with "Date" at 0 and "DATE" at 1, the key "date" stays at 0, and
// the second is kept but never found.
void PluginSet::Add(LoadedPlugin plugin) {
  byId_.try_emplace(IdKey(plugin.id), plugins_.size());
  plugins_.push_back(std::move(plugin));
}

// The pointer goes into plugins_, so a later Add may invalidate it.
const LoadedPlugin* PluginSet::Find(std::u16string_view id) const {
  const auto found = byId_.find(IdKey(id));
  return found == byId_.end() ? nullptr : &plugins_[found->second];
}

std::vector<std::u16string> PluginSet::Warnings() const {
  std::vector<std::u16string> warnings;
  for (const RefusedPlugin& refused : refused_)
    warnings.push_back(refused.shownPath + u" " + refused.why + u"; the other plug-ins carry on");
  for (const LoadedPlugin& loaded : plugins_) {
    if (loaded.clockMissed) warnings.push_back(ClockMissedWarning(loaded));
    if (loaded.clockLate) warnings.push_back(ClockLateWarning(loaded));
    const vxq::host::IdentifierProblem problem = vxq::host::WhyNeverNamed(loaded.id);
    if (problem != vxq::host::IdentifierProblem::kNone)
      warnings.push_back(loaded.shownPath + u": " + NeverNamed(loaded.id, problem) +
                         u"; it is never called");
  }
  // Add gave every identifier a key, so Find cannot return null here. Another address than the
  // entry's own marks a later duplicate; three plug-ins sharing one identifier give two warnings,
  // both naming the first.
  for (std::size_t i = 0; i < plugins_.size(); ++i) {
    const LoadedPlugin* first = Find(plugins_[i].id);
    if (first != &plugins_[i])
      warnings.push_back(first->shownPath + u" and " + plugins_[i].shownPath +
                         u" both have the identifier \"" + plugins_[i].id + u"\"; " +
                         first->fileName + u" answers");
  }
  return warnings;
}

std::u16string NeverNamed(const std::u16string& id, vxq::host::IdentifierProblem problem) {
  using vxq::host::IdentifierProblem;
  std::u16string shown;
  // Line ends and tabs are spelled out, so the message stays on one line and shows what is wrong.
  for (const char16_t c : id)
    shown += c == u'\n' ? u"\\n" : c == u'\r' ? u"\\r" : c == u'\t' ? u"\\t" : std::u16string(1, c);
  // The last branch takes whatever is left, kNone included, so callers rule that out first, as
  // Warnings does.
  const char16_t* why = problem == IdentifierProblem::kEmpty         ? u"it is empty"
                        : problem == IdentifierProblem::kLineEnd     ? u"it holds a line end"
                        : problem == IdentifierProblem::kParenthesis ? u"it holds a parenthesis"
                        : problem == IdentifierProblem::kComma
                            ? u"it holds a comma"
                            : u"it begins or ends with a space or a tab";
  return u"the identifier \"" + shown + u"\" can never be named by a macro: " + why;
}

std::u16string ClockMissedWarning(const LoadedPlugin& plugin) {
  return plugin.fileName +
         u" does not call GetLocalTime of kernel32; --at does not reach its clock";
}

std::u16string ClockLateWarning(const LoadedPlugin& plugin) {
  return plugin.fileName +
         u" got the --at clock only after it loaded; a clock it read while loading showed the "
         u"real time";
}

}  // namespace vxqhost
