// Child processes read while they run; see ChildProcess_win32.h.
//
// One thread does it all: it waits a few milliseconds at a time for a child
// to end and, between the waits, takes from each pipe what PeekNamedPipe
// says is there, so that no read blocks. A pipe whose data is all read and
// whose writers are gone is done; a child that has ended is read dry once
// more and then left, even if a process it started still holds its pipe.
#include "ChildProcess_win32.h"
#include "Messages.h"

#include <algorithm>

#include "Paths_win32.h"
#include "PluginSet_win32.h"
#include "Utf8.h"

namespace vxqhost {

using vxq::host::Msg;
using vxq::host::Say;

using vxq::host::Ascii;
using vxq::host::DecodeUtf8;
using vxq::host::EncodeUtf8;
using vxq::host::W;

namespace {

// How long one wait for a child's end lasts before the pipes are read
// again: a child that fills its pipe waits at most this long for room.
constexpr DWORD kPollMs = 2;

// The most of kept lines held per child; a child that writes more marked
// lines than this is not one of ours.
constexpr std::size_t kMaxKept = 1 << 20;

// Splits a byte stream into lines and keeps the ones that begin with the
// mark, without holding any other line: once the start of a line differs
// from the mark, the rest of that line is dropped as it comes.
class LineFilter {
 public:
  LineFilter(std::string_view mark, std::string& kept) : mark_(mark), kept_(kept) {}

  void Feed(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        EndLine();
        continue;
      }
      if (dropping_) continue;
      line_.push_back(c);
      const bool prefixDiffers =
          line_.size() <= mark_.size() && line_.back() != mark_[line_.size() - 1];
      if (prefixDiffers || kept_.size() + line_.size() > kMaxKept) {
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
    if (!dropping_ && line_.size() >= mark_.size()) kept_ += line_ + '\n';
    line_.clear();
    dropping_ = false;
  }

  std::string_view mark_;
  std::string& kept_;
  std::string line_;       // the line so far, while it may still begin with the mark
  bool dropping_ = false;  // the line so far does not begin with the mark
};

struct Child {
  HANDLE process = nullptr;  // null once it has ended and been read dry
  HANDLE output = nullptr;   // the read end of its pipe; null once done
  LineFilter filter;
};

// Reads what the pipe holds now, without waiting. False once the pipe is
// empty and has no writer left (or failed); it is then closed.
bool ReadAvailable(Child& child) {
  if (child.output == nullptr) return false;
  char buffer[1 << 16];
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(child.output, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) return true;
    DWORD read = 0;
    const DWORD wanted = std::min<DWORD>(available, sizeof buffer);
    if (!ReadFile(child.output, buffer, wanted, &read, nullptr) || read == 0) break;
    child.filter.Feed(buffer, read);
  }
  CloseHandle(child.output);
  child.output = nullptr;
  return false;
}

void Start(const std::u16string& program, const std::u16string& arguments, Child& child,
           ChildRun& run) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) {
    run.startError = Say(Msg::kCannotMakePipe, {SystemError(GetLastError())});
    return;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION started{};
  std::u16string commandLine = QuoteArgument(program) + u" " + arguments;
  // The children are started one after the other and each write end is
  // closed here right after its child has it, so no child inherits
  // another's pipe and each pipe ends when its own child does.
  const BOOL ok = CreateProcessW(W(program), reinterpret_cast<wchar_t*>(commandLine.data()),
                                 nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  CloseHandle(writeEnd);
  if (!ok) {
    CloseHandle(readEnd);
    run.startError = Say(Msg::kCannotStartProbe, {SystemError(error)});
    return;
  }
  CloseHandle(started.hThread);
  child.process = started.hProcess;
  child.output = readEnd;
}

// Ends a child that has ended: its status, its pipe read dry, its handles
// closed. What a process it left behind writes later is not its own.
void Finish(Child& child, ChildRun& run) {
  GetExitCodeProcess(child.process, &run.exitCode);
  if (ReadAvailable(child)) CloseHandle(child.output);
  child.output = nullptr;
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

std::vector<ChildRun> RunChildren(const std::u16string& program,
                                  const std::vector<std::u16string>& arguments,
                                  std::string_view mark, DWORD timeoutMs) {
  std::vector<ChildRun> runs(arguments.size());
  std::vector<Child> children;
  children.reserve(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    children.push_back(Child{nullptr, nullptr, LineFilter(mark, runs[i].kept)});
    Start(program, arguments[i], children[i], runs[i]);
  }

  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    std::vector<HANDLE> running;
    for (std::size_t i = 0; i < children.size(); ++i) {
      Child& child = children[i];
      if (child.process == nullptr) continue;
      ReadAvailable(child);
      if (WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0)
        Finish(child, runs[i]);
      else
        running.push_back(child.process);
    }
    if (running.empty() || GetTickCount64() >= deadline) break;
    // Wakes when one of them ends, or after kPollMs to read the pipes.
    // (WaitForMultipleObjects takes at most 64 handles; there are fewer
    // rules than that, and a longer list would only wait on its first 64.)
    WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(running.size(), 64)),
                           running.data(), FALSE, kPollMs);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    Child& child = children[i];
    if (child.process == nullptr) continue;
    runs[i].timedOut = true;
    TerminateProcess(child.process, 1);
    WaitForSingleObject(child.process, INFINITE);
    Finish(child, runs[i]);
  }
  return runs;
}

}  // namespace vxqhost
