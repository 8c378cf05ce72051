// The warnings of a folder's loading: files that are no plug-ins, clocks
// --at does not reach, identifiers no macro can name, identifiers shared,
// each folder a case and its warnings in the order the host says them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Utf8.h"
#include "vxqhost/core/FolderWarnings.h"

namespace vxq::host {
namespace {

PluginFacts Plugin(const char16_t* file, const char16_t* id, bool clockMissed = false,
                   bool clockLate = false) {
  PluginFacts facts;
  facts.fileName = file;
  facts.shownPath = std::u16string(u"dir/") + file;
  facts.fullPath = std::u16string(u"C:\\dir\\") + file;
  facts.id = id;
  facts.clockMissed = clockMissed;
  facts.clockLate = clockLate;
  return facts;
}

TEST(FolderWarnings, EachFolderWarnsOfWhatIsWrongInOrder) {
  struct Case {
    const char* what;
    std::vector<RefusedPlugin> refused;
    std::vector<PluginFacts> loaded;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"all well", {}, {Plugin(u"a.vxq", u"a"), Plugin(u"b.vxq", u"b")}, {}},
      {"an empty folder", {}, {}, {}},
      {"files that do not load",
       {{u"dir/junk.vxq", u"is not a Windows DLL (no MZ header)"},
        {u"dir/Echo.vxq", u"is not loaded: it differs in case"}},
       {Plugin(u"a.vxq", u"a")},
       {"dir/junk.vxq is not a Windows DLL (no MZ header); the other plug-ins carry on",
        "dir/Echo.vxq is not loaded: it differs in case; the other plug-ins carry on"}},
      // The first in the order of file names answers; case does not part
      // two identifiers, and each later one is named with the first.
      {"one identifier three times",
       {},
       {Plugin(u"a.vxq", u"echo"), Plugin(u"b.vxq", u"b"), Plugin(u"c.vxq", u"ECHO"),
        Plugin(u"d.vxq", u"Echo")},
       {"dir/a.vxq and dir/c.vxq both have the identifier \"ECHO\"; a.vxq answers",
        "dir/a.vxq and dir/d.vxq both have the identifier \"Echo\"; a.vxq answers"}},
      // Only ASCII letters are folded: "Я" and "я" are two identifiers.
      {"Cyrillic case", {}, {Plugin(u"a.vxq", u"\u042F"), Plugin(u"b.vxq", u"\u044F")}, {}},
      {"--at misses a clock, or reaches it late",
       {},
       {Plugin(u"a.vxq", u"a", true), Plugin(u"b.vxq", u"b", false, true)},
       {"a.vxq does not call GetLocalTime of kernel32; --at does not reach its clock",
        "b.vxq got the --at clock only after it loaded; a clock it read while loading showed "
        "the real time"}},
      {"an identifier no macro names",
       {},
       {Plugin(u"a.vxq", u" echo")},
       {"dir/a.vxq: the identifier \" echo\" can never be named by a macro: it begins or ends "
        "with a space or a tab; it is never called"}},
      // Files refused first, then each plug-in's own, then the shared.
      {"everything at once",
       {{u"dir/z.vxq", u"does not load"}},
       {Plugin(u"a.vxq", u"x"), Plugin(u"b.vxq", u"X", true)},
       {"dir/z.vxq does not load; the other plug-ins carry on",
        "b.vxq does not call GetLocalTime of kernel32; --at does not reach its clock",
        "dir/a.vxq and dir/b.vxq both have the identifier \"X\"; a.vxq answers"}},
  };
  for (const Case& c : cases) {
    std::vector<const PluginFacts*> loaded;
    for (const PluginFacts& plugin : c.loaded) loaded.push_back(&plugin);
    std::vector<std::string> warnings;
    for (const Finding& warning : FolderWarnings(c.refused, loaded)) {
      EXPECT_EQ(warning.kind, FindingKind::kWarning) << c.what;
      warnings.push_back(EncodeUtf8(warning.message));
    }
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

}  // namespace
}  // namespace vxq::host
