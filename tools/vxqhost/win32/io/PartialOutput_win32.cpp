#include "vxqhost/win32/io/PartialOutput_win32.h"

#include <windows.h>

#include <cstring>
#include <iterator>

#include "host/core/TemplateReader.h"
#include "host/core/Utf8.h"
#include "vxqhost/core/Commands.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"

namespace vxq::host {
namespace {

// Made once, before any other thread can want it.
CRITICAL_SECTION* OutputLock() {
  static CRITICAL_SECTION* lock = [] {
    static CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    return &section;
  }();
  return lock;
}

volatile bool g_underWay = false;  // read by the Ctrl+C handler too
std::u16string g_source;
// "vxqhost: the output ends ...\n", and as UTF-8, ready for a filter to
// write to a console or elsewhere.
char16_t g_whereText[600] = u"";
std::size_t g_whereTextLength = 0;
char g_where[1200] = "";
std::size_t g_whereLength = 0;
std::size_t g_lines = 0;

void SetWhere(std::size_t lines) {
  g_lines = lines;
  const std::u16string text = u"vxqhost: " + WhereOutputEnds(g_source, lines) + u"\n";
  g_whereTextLength = text.size() < std::size(g_whereText) ? text.size() : std::size(g_whereText);
  std::memcpy(g_whereText, text.data(), g_whereTextLength * sizeof(char16_t));
  const std::string line = EncodeUtf8(text);
  g_whereLength = line.size() < sizeof g_where ? line.size() : sizeof g_where;
  std::memcpy(g_where, line.data(), g_whereLength);
}

}  // namespace

void BeginPartialOutput(std::u16string_view source) {
  EnterCriticalSection(OutputLock());
  g_source = source;
  g_underWay = true;
  SetWhere(0);
  LeaveCriticalSection(OutputLock());
}

bool WriteLines(std::u16string_view text, std::size_t lastLine) {
  EnterCriticalSection(OutputLock());
  const bool written = WriteOut(JsonOutput() ? TextJson(text) : std::u16string(text));
  if (written) SetWhere(lastLine);
  LeaveCriticalSection(OutputLock());
  return written;
}

int StopPartWay(const std::u16string& why, int status) {
  return StopPartWay(Finding{.kind = FindingKind::kError, .message = why}, status);
}

int StopPartWay(const Finding& why, int status) {
  EnterCriticalSection(OutputLock());
  Report(why);
  if (g_underWay && !JsonOutput())
    WriteErr(u"vxqhost: " + WhereOutputEnds(g_source, g_lines) + u"\n");
  g_underWay = false;
  LeaveCriticalSection(OutputLock());
  return status;
}

bool ExpansionUnderWay() noexcept { return g_underWay; }

void WriteWhereOutputEnds(unsigned waitMs) noexcept {
  // A write blocked on a full pipe may hold the lock for ever: then the
  // line is said anyway, the output perhaps a part of a run further.
  bool held = false;
  for (unsigned waited = 0; !(held = TryEnterCriticalSection(OutputLock())) && waited < waitMs;
       waited += 10)
    Sleep(10);
  if (g_underWay)
    WriteErrPrepared(std::u16string_view(g_whereText, g_whereTextLength),
                     std::string_view(g_where, g_whereLength));
  (void)held;  // kept: the process ends with the output held
}

}  // namespace vxq::host
