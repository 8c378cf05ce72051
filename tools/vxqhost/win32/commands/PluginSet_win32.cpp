#include "vxqhost/win32/commands/PluginSet_win32.h"
#include "host/core/Messages.h"

#include <algorithm>

#include "host/core/AsciiCase.h"
#include "host/core/Utf8.h"
#include "host/win32/FixedClock_win32.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Pe_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"
#include "vxqhost/win32/settings/Invocation_win32.h"
#include "vxqhost/win32/worker/CallGuard_win32.h"

namespace vxq::host {

namespace {

bool EndsWithVxq(std::u16string_view name) {
  constexpr std::u16string_view kSuffix = u".vxq";
  return name.size() > kSuffix.size() &&
         SameIgnoringAsciiCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

}  // namespace

PluginSet::~PluginSet() {
  while (!plugins_.empty()) {
    CallGuard guard(plugins_.back().fileName, Say(Msg::kCallUnloading));
    plugins_.pop_back();
  }
}

std::optional<LoadedPlugin> PluginSet::LoadOne(const std::u16string& path,
                                               const std::u16string& shownPath,
                                               const LoadSettings& settings, std::u16string& why) {
  switch (KindOf(path)) {
    case PathKind::kMissing: why = Say(Msg::kDoesNotExist); return std::nullopt;
    case PathKind::kFolder: why = Say(Msg::kFolderNotPlugin); return std::nullopt;
    case PathKind::kFile: break;
  }
  if (std::optional<std::u16string> problem = NotADll(path)) {
    why = *problem;
    return std::nullopt;
  }
  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  // What vxqaevum.vxq reads of the locale as it loads, taken for every
  // plug-in just before it loads (a few calls). Whether the file is
  // vxqaevum.vxq is asked only of one that has loaded and named itself
  // aevum: its version record is read with version.dll, which user32 (that
  // vxqaevum.vxq imports) has brought in by then, where asked before the
  // load it cost some 3 ms of every run's start (BENCHMARKS.md, "The host's
  // own cost").
  const AevumLocale aevumLocale = TakeAevumLocale();
  LoadedPlugin loaded;
  loaded.shownPath = shownPath;
  loaded.fullPath = path;
  loaded.fileName = BaseName(path);
  {
    CallGuard guard(loaded.fileName, Say(Msg::kCallLoading));
    if (!LoadPlugin(W(path), loaded.plugin)) {
      why = Say(Msg::kDoesNotLoad, {SystemError(GetLastError())});
      return std::nullopt;
    }
  }
  // A module that is no plug-in is let go at once, the call guarded too.
  auto refuse = [&](std::u16string reason) {
    why = std::move(reason);
    CallGuard guard(loaded.fileName, Say(Msg::kCallUnloading));
    UnloadPlugin(loaded.plugin);
    return std::optional<LoadedPlugin>();
  };
  const PluginModule& p = loaded.plugin;
  if (const char* missing = p.FirstMissingExport())
    return refuse(Say(Msg::kMissingExport, {Ascii(missing), ProgramName()}));
  std::u16string fault;
  bool named = false;
  {
    CallGuard guard(loaded.fileName, VendorInfoCalls());
    const VendorTexts texts(p, VXQ_MASK_ID);
    named = texts.ok() && ReadWideText(texts.info().Id, loaded.id, fault) && !loaded.id.empty();
  }
  if (!named) return refuse(Say(Msg::kNoIdentifier));
  if (SameIgnoringAsciiCase(loaded.id, Ascii(vxq::kVendorId)) && IsAevumModule(path))
    loaded.aevum = aevumLocale;
  loaded.clockMissed = settings.fixedTime && !InstallFixedClock(p.module);
  loaded.clockLate = settings.fixedTime && !loaded.clockMissed && !settings.fixedWhileLoading;
  return loaded;
}

bool PluginSet::LoadFolder(const std::u16string& dir, const std::u16string& shownDir,
                           const LoadSettings& settings, std::u16string& error) {
  const std::u16string folder = SystemPath(dir);
  if (KindOf(folder) != PathKind::kFolder) {
    error = Say(Msg::kNoFolder, {shownDir});
    return false;
  }
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  if (const UniqueFind search(FindFirstFileW(W(JoinPath(folder, u"*.vxq")), &found)); search) {
    do {
      // "*.vxq" also matches by the short 8.3 name ("ABCDEF~1.VXQ" for
      // "abcdefgh.vxqx"), so the long name is checked again.
      const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithVxq(name))
        names.push_back(name);
    } while (FindNextFileW(search.get(), &found));
  }
  // Names that differ only in case (a Linux folder can hold both) stand
  // side by side, in one order whatever the folder's.
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    const int order = CompareStringOrdinal(W(a), -1, W(b), -1, TRUE);
    return order == CSTR_LESS_THAN ||
           (order == CSTR_EQUAL &&
            CompareStringOrdinal(W(a), -1, W(b), -1, FALSE) == CSTR_LESS_THAN);
  });
  const std::u16string* caseless = nullptr;  // the first of names that differ only in case
  for (const std::u16string& name : names) {
    const std::u16string shown = JoinPath(shownDir, name, ShownSeparator());
    std::u16string why;
    // Windows finds a module already loaded by its name, case ignored: a
    // second such name would get the first one's module, not its own file.
    if (caseless != nullptr &&
        CompareStringOrdinal(W(*caseless), -1, W(name), -1, TRUE) == CSTR_EQUAL) {
      refused_.push_back({shown, Say(Msg::kNameDiffersInCase, {*caseless}), name});
      continue;
    }
    caseless = &name;
    std::optional<LoadedPlugin> loaded = LoadOne(JoinPath(folder, name), shown, settings, why);
    if (!loaded) {
      refused_.push_back({shown, why, name});
      continue;
    }
    Add(std::move(*loaded));
  }
  return true;
}

void PluginSet::Add(LoadedPlugin plugin) {
  byId_.try_emplace(AsciiLowered(plugin.id), plugins_.size());
  plugins_.push_back(std::move(plugin));
}

const LoadedPlugin* PluginSet::Find(std::u16string_view id) const {
  const auto found = byId_.find(AsciiLowered(id));
  return found == byId_.end() ? nullptr : &plugins_[found->second];
}

std::vector<Finding> PluginSet::Warnings() const {
  std::vector<const PluginFacts*> loaded;
  for (const LoadedPlugin& plugin : plugins_) loaded.push_back(&plugin);
  return FolderWarnings(refused_, loaded);
}

std::vector<Finding> PluginSet::LoadedWarnings() const {
  std::vector<const PluginFacts*> loaded;
  for (const LoadedPlugin& plugin : plugins_) loaded.push_back(&plugin);
  return FolderWarnings({}, loaded);
}

}  // namespace vxq::host
