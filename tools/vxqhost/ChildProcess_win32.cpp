// Child processes that report on a channel of their own; see
// ChildProcess_win32.h.
//
// One thread does it all: it waits a few milliseconds at a time for a child
// to end and, between the waits, takes from each report pipe what
// PeekNamedPipe says is there, so that no read blocks. A child that has
// ended is read dry once more and then left, even if a process it started
// still holds its pipe.
#define _CRT_RAND_S  // rand_s, the system's random numbers
#include "ChildProcess_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Paths_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::W;

namespace {

// How long one wait for a child's end lasts before the pipes are read
// again.
constexpr DWORD kPollMs = 2;

// The most of records held per child; a child that reports more than this
// is not one of ours, and the rest is dropped.
constexpr std::size_t kMaxKept = 1 << 20;

// Splits a byte stream into lines and keeps the ones that begin with the
// key, without the key, holding no other line: once the start of a line
// differs from the key, the rest of that line is dropped as it comes.
class RecordFilter {
 public:
  RecordFilter(std::string key, std::vector<std::string>& records)
      : key_(std::move(key)), records_(records) {}

  void Feed(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        EndLine();
        continue;
      }
      if (dropping_) continue;
      line_.push_back(c);
      const bool keyDiffers = line_.size() <= key_.size() && line_.back() != key_[line_.size() - 1];
      if (keyDiffers || kept_ + line_.size() > kMaxKept) {
        dropping_ = true;
        line_.clear();
      }
    }
  }

  // The last line, when the stream does not end with a line end.
  void Finish() {
    if (!line_.empty()) EndLine();
  }

 private:
  void EndLine() {
    if (!dropping_ && line_.size() >= key_.size()) {
      kept_ += line_.size();
      records_.push_back(line_.substr(key_.size()));
    }
    line_.clear();
    dropping_ = false;
  }

  std::string key_;
  std::vector<std::string>& records_;
  std::size_t kept_ = 0;
  std::string line_;       // the line so far, while it may still begin with the key
  bool dropping_ = false;  // the line so far does not begin with the key
};

struct Child {
  HANDLE process = nullptr;  // null once it has ended and been read dry
  HANDLE report = nullptr;   // the read end of its report pipe; null once done
  RecordFilter filter;
  ULONGLONG heard = 0;  // when it started or last wrote on its pipe
};

// Reads what the pipe holds now, without waiting. False once the pipe is
// empty and has no writer left (or failed); it is then closed.
bool ReadAvailable(Child& child) {
  if (child.report == nullptr) return false;
  char buffer[1 << 16];
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(child.report, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) return true;
    DWORD read = 0;
    const DWORD wanted = std::min<DWORD>(available, sizeof buffer);
    if (!ReadFile(child.report, buffer, wanted, &read, nullptr) || read == 0) break;
    child.filter.Feed(buffer, read);
    child.heard = GetTickCount64();
  }
  CloseHandle(child.report);
  child.report = nullptr;
  return false;
}

// A key no plug-in can guess: 128 bits of the system's random numbers.
std::string NewKey() {
  std::string key;
  for (int i = 0; i < 4; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0)
      value = GetTickCount() ^ GetCurrentProcessId() ^ (static_cast<unsigned>(i) * 0x9E3779B9u);
    char part[9];
    std::snprintf(part, sizeof part, "%08X", value);
    key += part;
  }
  return key + " ";
}

void Start(const std::u16string& program, const std::u16string& arguments, HANDLE nul,
           const std::string& key, Child& child, ChildRun& run) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) {
    run.startError = u"cannot make a pipe " + SystemError(GetLastError());
    return;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION started{};
  std::u16string commandLine = QuoteArgument(program) + u" " + arguments;
  // The children are started one after the other and each write end is
  // closed here right after its child has it, so no child inherits
  // another's pipe; the variable names it only for the child started now.
  const std::string channel =
      std::to_string(reinterpret_cast<UINT_PTR>(writeEnd)) + " " + key.substr(0, key.size() - 1);
  const std::wstring value(channel.begin(), channel.end());
  SetEnvironmentVariableW(kReportVariable, value.c_str());
  const BOOL ok = CreateProcessW(W(program), reinterpret_cast<wchar_t*>(commandLine.data()),
                                 nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  SetEnvironmentVariableW(kReportVariable, nullptr);
  CloseHandle(writeEnd);
  if (!ok) {
    CloseHandle(readEnd);
    run.startError = u"cannot start the probe " + SystemError(error);
    return;
  }
  CloseHandle(started.hThread);
  child.process = started.hProcess;
  child.report = readEnd;
  child.heard = GetTickCount64();
}

// Ends a child that has ended: its status, its pipe read dry, its handles
// closed. What a process it left behind writes later is not its own.
void Finish(Child& child, ChildRun& run) {
  GetExitCodeProcess(child.process, &run.exitCode);
  if (ReadAvailable(child)) CloseHandle(child.report);
  child.report = nullptr;
  child.filter.Finish();
  CloseHandle(child.process);
  child.process = nullptr;
}

}  // namespace

std::u16string QuoteArgument(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) return arg;
  // Backslashes count only in front of a quote, where they are doubled.
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}

std::vector<ChildRun> RunReportingChildren(const std::u16string& program,
                                           const std::vector<std::u16string>& arguments,
                                           DWORD quietMs) {
  std::vector<ChildRun> runs(arguments.size());
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);
  std::vector<Child> children;
  children.reserve(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string key = NewKey();
    children.push_back(Child{nullptr, nullptr, RecordFilter(key, runs[i].records)});
    Start(program, arguments[i], nul, key, children[i], runs[i]);
  }
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);

  for (;;) {
    std::vector<HANDLE> running;
    for (std::size_t i = 0; i < children.size(); ++i) {
      Child& child = children[i];
      if (child.process == nullptr) continue;
      ReadAvailable(child);
      if (WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0) {
        Finish(child, runs[i]);
      } else if (GetTickCount64() - child.heard >= quietMs) {
        runs[i].timedOut = true;
        TerminateProcess(child.process, 1);
        WaitForSingleObject(child.process, INFINITE);
        Finish(child, runs[i]);
      } else {
        running.push_back(child.process);
      }
    }
    if (running.empty()) break;
    // Wakes when one of them ends, or after kPollMs to read the pipes.
    // (WaitForMultipleObjects takes at most 64 handles; there are fewer
    // rules than that, and a longer list would only wait on its first 64.)
    WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(running.size(), 64)),
                           running.data(), FALSE, kPollMs);
  }
  return runs;
}

bool TakeReportChannel(HANDLE& pipe, std::string& key) {
  wchar_t value[128];
  const DWORD length = GetEnvironmentVariableW(kReportVariable, value, 128);
  // Gone from the process's environment and from the C run time's copy of
  // it, which a plug-in's getenv reads.
  SetEnvironmentVariableW(kReportVariable, nullptr);
  _wputenv((std::wstring(kReportVariable) + L"=").c_str());
  if (length == 0 || length >= 128) return false;
  const std::wstring text(value, length);
  const std::size_t space = text.find(L' ');
  if (space == std::wstring::npos || space == 0 || text.size() - space - 1 != 32) return false;
  UINT_PTR handle = 0;
  for (std::size_t i = 0; i < space; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    handle = handle * 10 + static_cast<UINT_PTR>(text[i] - L'0');
  }
  key.clear();
  for (std::size_t i = space + 1; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
    key.push_back(static_cast<char>(c));
  }
  key += ' ';
  pipe = reinterpret_cast<HANDLE>(handle);
  SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace vxqhost
