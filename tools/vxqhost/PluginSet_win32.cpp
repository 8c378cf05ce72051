#include "PluginSet_win32.h"

#include <algorithm>

#include "Console_win32.h"
#include "FixedClock.h"
#include "Template.h"
#include "Utf8.h"
#include "WideTextReader_win32.h"

namespace vxqhost {
namespace {

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

std::u16string BaseName(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool EndsWithVxq(std::u16string_view name) {
  constexpr std::u16string_view kSuffix = u".vxq";
  return name.size() > kSuffix.size() && SameId(name.substr(name.size() - kSuffix.size()), kSuffix);
}

// How a macro looks in a message: as written, cut short when long.
std::u16string Shown(std::u16string_view text, const MacroSite& site) {
  constexpr std::size_t kLongest = 60;
  std::u16string_view written = text.substr(site.begin, site.end - site.begin);
  if (written.size() <= kLongest) return std::u16string(written);
  return std::u16string(written.substr(0, kLongest)) + u"...";
}

// The plug-in's answer to one macro, or nothing with `why` set.
std::optional<std::u16string> Answer(const LoadedPlugin& loaded, std::u16string_view params,
                                     std::u16string& why) {
  const std::u16string request(params);  // NUL-terminated
  VXQ_ProcessData data{};
  data.Size = sizeof data;
  data.OutData = nullptr;
  const int32_t result =
      loaded.plugin.Process(reinterpret_cast<const VXQ_WideChar*>(request.c_str()), nullptr, &data);
  if (result == VXQ_FAILED) {
    why = loaded.fileName + u" has no answer to it";
    return std::nullopt;
  }
  if (result != VXQ_OK) {
    why = loaded.fileName + Ascii(" answered " + std::to_string(result) + ", no result code");
    return std::nullopt;
  }
  std::u16string answer, fault;
  const bool readable = ReadWideText(data.OutData, answer, fault);
  if (data.OutData != nullptr) loaded.plugin.FreeProcessOutData(&data);
  if (!readable) {
    why = loaded.fileName + u" answered with " + fault;
    return std::nullopt;
  }
  return answer;
}

}  // namespace

bool SameId(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

PluginSet::~PluginSet() {
  for (LoadedPlugin& loaded : plugins_) UnloadPlugin(loaded.plugin);
}

bool PluginSet::Load(const std::u16string& path, const LoadSettings& settings,
                     std::u16string& error) {
  if (settings.threadLocale) SetThreadLocale(*settings.threadLocale);
  LoadedPlugin loaded;
  loaded.fileName = BaseName(path);
  if (!LoadPlugin(W(path), loaded.plugin)) {
    error = u"cannot load " + path + u" " + SystemError(GetLastError());
    return false;
  }
  const Plugin& p = loaded.plugin;
  if (p.Process == nullptr || p.FreeProcessOutData == nullptr || p.GetVendorInfo == nullptr ||
      p.FreeVendorInfo == nullptr || p.GetMenuInfo == nullptr) {
    error = path + u" is no plug-in: it lacks some of the five exports (see vxqhost check)";
    UnloadPlugin(loaded.plugin);
    return false;
  }
  VXQ_VendorInfo info{};
  info.Size = sizeof info;
  info.Mask = VXQ_MASK_ID;
  std::u16string fault;
  bool named = false;
  if (p.GetVendorInfo(&info) == VXQ_OK) {
    named = ReadWideText(info.Id, loaded.id, fault) && !loaded.id.empty();
    p.FreeVendorInfo(&info);
  }
  if (!named) {
    error = path + u" is no plug-in: it gives no identifier";
    UnloadPlugin(loaded.plugin);
    return false;
  }
  if (settings.fixedTime && !InstallFixedClock(p.module))
    WriteErr(u"vxqhost: " + loaded.fileName +
             u" does not call GetLocalTime of kernel32; --at does not reach its clock\n");
  plugins_.push_back(std::move(loaded));
  return true;
}

bool PluginSet::LoadFolder(const std::u16string& dir, const LoadSettings& settings,
                           std::u16string& error) {
  const std::u16string folder = FullPath(dir);
  const DWORD attributes = GetFileAttributesW(W(folder));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = u"no folder " + dir;
    return false;
  }
  const std::u16string prefix =
      folder.back() == u'\\' || folder.back() == u'/' ? folder : folder + u"\\";
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(W(prefix + u"*.vxq"), &found);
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
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareStringOrdinal(W(a), -1, W(b), -1, TRUE) == CSTR_LESS_THAN;
  });
  for (const std::u16string& name : names)
    if (!Load(prefix + name, settings, error)) return false;
  return true;
}

const LoadedPlugin* PluginSet::Find(std::u16string_view id) const {
  for (const LoadedPlugin& loaded : plugins_)
    if (SameId(loaded.id, id)) return &loaded;
  return nullptr;
}

std::u16string ExpandTemplate(std::u16string_view text, const PluginSet& plugins,
                              std::u16string_view source, std::size_t& left) {
  left = 0;
  std::u16string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is in `out` already
  for (const MacroSite& site : FindMacros(text)) {
    std::u16string why;
    std::optional<std::u16string> answer;
    if (site.form == MacroForm::kNoComma) {
      why = u"it has no comma after the identifier";
    } else if (site.form == MacroForm::kUnclosed) {
      why = u"it is not closed on its line";
    } else if (const LoadedPlugin* plugin = plugins.Find(site.id); plugin == nullptr) {
      why = u"no plug-in has the identifier \"" + std::u16string(site.id) + u"\"";
    } else {
      answer = Answer(*plugin, site.params, why);
    }
    if (!answer) {
      ++left;
      WriteErr(std::u16string(source) +
               Ascii(":" + std::to_string(site.line) + ":" + std::to_string(site.column) + ": ") +
               Shown(text, site) + u" stays as written: " + why + u"\n");
      continue;  // the text goes on being copied as it is
    }
    out.append(text.substr(copied, site.begin - copied));
    out.append(*answer);
    copied = site.end;
  }
  out.append(text.substr(copied));
  return out;
}

bool ReadLoadSettings(const std::optional<std::u16string>& locale,
                      const std::optional<std::u16string>& at, LoadSettings& settings,
                      std::u16string& error) {
  if (locale) {
    const LCID lcid = LocaleNameToLCID(W(*locale), 0);
    if (lcid == 0) {
      error = u"unknown locale \"" + *locale + u"\" (a name such as ru-RU or en-US)";
      return false;
    }
    settings.threadLocale = lcid;
  }
  if (at) {
    std::string moment;
    for (char16_t c : *at) moment.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    SYSTEMTIME time{};
    if (!ParseMoment(moment.c_str(), time)) {
      error = u"--at \"" + *at + u"\" is no moment (YYYY-MM-DD HH:MM[:SS])";
      return false;
    }
    SetFixedTime(time);
    settings.fixedTime = time;
  }
  return true;
}

std::u16string FullPath(const std::u16string& path) {
  std::u16string full(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(W(path), static_cast<DWORD>(full.size()),
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);
  }
}

std::u16string ProgramPath() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return std::u16string();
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
  return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

std::u16string SystemError(DWORD code) {
  // In English where the system has it, else in the user's language.
  wchar_t* message = nullptr;
  DWORD length = 0;
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length != 0) break;
  }
  std::u16string text = Ascii("(error " + std::to_string(code));
  if (length != 0 && message != nullptr) {
    std::u16string said(reinterpret_cast<const char16_t*>(message), length);
    while (!said.empty() && (said.back() == u'\n' || said.back() == u'\r' || said.back() == u' '))
      said.pop_back();
    // Some messages keep a place for the file's name ("%1"), left unfilled.
    for (std::size_t at; (at = said.find(u"%1")) != std::u16string::npos;)
      said.replace(at, 2, u"the file");
    text += u": " + said;
  }
  if (message != nullptr) LocalFree(message);
  return text + u")";
}

}  // namespace vxqhost
