#include "vxqpreview/win32/HostRun_win32.h"

#include <algorithm>
#include <vector>

#include "host/win32/UniqueHandle_win32.h"

namespace vxq::preview {

// What the run and its two threads share; the last of them to let go
// closes the handles.
struct HostRun::Shared {
  HWND window = nullptr;
  std::uint64_t number = 0;
  host::UniqueHandle job;
  bool inJob = false;  // the system put the child in it
  host::UniqueHandle process;
  host::UniqueHandle input;   // the write end of the child's standard input
  host::UniqueHandle output;  // the read end of its output and error
  std::string text;           // what goes to its standard input
};

namespace {

DWORD WINAPI WriteInput(void* parameter) {
  std::unique_ptr<std::shared_ptr<HostRun::Shared>> held(
      static_cast<std::shared_ptr<HostRun::Shared>*>(parameter));
  HostRun::Shared& run = **held;
  std::size_t at = 0;
  while (at < run.text.size()) {
    // Pieces of at most 64 KiB, so that a long template goes out as the
    // child takes it.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(run.text.size() - at, 65536));
    DWORD written = 0;
    if (!WriteFile(run.input.get(), run.text.data() + at, piece, &written, nullptr)) break;
    at += written;
  }
  run.input.reset();  // the end of the template
  return 0;
}

// Posts whole lines to the window; when its queue is full (Windows keeps
// at most 10000 posted messages), tries again until the window takes them
// or is gone.
void PostLines(const HostRun::Shared& run, std::string lines) {
  auto* posted = new std::string(std::move(lines));
  while (!PostMessageW(run.window, kLineMessage, static_cast<WPARAM>(run.number),
                       reinterpret_cast<LPARAM>(posted))) {
    if (!IsWindow(run.window)) {
      delete posted;
      return;
    }
    Sleep(10);
  }
}

DWORD WINAPI ReadOutput(void* parameter) {
  std::unique_ptr<std::shared_ptr<HostRun::Shared>> held(
      static_cast<std::shared_ptr<HostRun::Shared>*>(parameter));
  HostRun::Shared& run = **held;
  std::string pending;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(run.output.get(), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    pending.append(buffer, got);
    const std::size_t last = pending.rfind('\n');
    if (last == std::string::npos) continue;
    PostLines(run, pending.substr(0, last + 1));
    pending.erase(0, last + 1);
  }
  if (!pending.empty()) PostLines(run, std::move(pending));
  // The output closes when the child ends (or is ended); its status then
  // is known or about to be.
  DWORD status = STILL_ACTIVE;
  if (WaitForSingleObject(run.process.get(), 5000) == WAIT_OBJECT_0)
    GetExitCodeProcess(run.process.get(), &status);
  PostMessageW(run.window, kEndMessage, static_cast<WPARAM>(run.number),
               static_cast<LPARAM>(status));
  return 0;
}

bool StartThread(LPTHREAD_START_ROUTINE routine, const std::shared_ptr<HostRun::Shared>& shared) {
  auto* held = new std::shared_ptr<HostRun::Shared>(shared);
  HANDLE thread = CreateThread(nullptr, 0, routine, held, 0, nullptr);
  if (thread == nullptr) {
    delete held;
    return false;
  }
  CloseHandle(thread);
  return true;
}

}  // namespace

bool HostRun::Start(HWND window, std::uint64_t number, const std::u16string& program,
                    const std::u16string& commandLine, std::string input, DWORD& error) {
  End();
  auto run = std::make_shared<Shared>();
  run->window = window;
  run->number = number;
  run->text = std::move(input);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  host::UniqueHandle childInput, childOutput;
  if (!CreatePipe(childInput.put(), run->input.put(), &inherit, 0) ||
      !CreatePipe(run->output.put(), childOutput.put(), &inherit, 0)) {
    error = GetLastError();
    return false;
  }
  // Our ends stay ours.
  SetHandleInformation(run->input.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(run->output.get(), HANDLE_FLAG_INHERIT, 0);

  run->job.reset(CreateJobObjectW(nullptr, nullptr));
  if (run->job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(run->job.get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }

  // Only the three standard handles go to the child.
  HANDLE handles[] = {childInput.get(), childOutput.get()};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  const bool listed = size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                handles, sizeof handles, nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = childInput.get();
  startup.StartupInfo.hStdOutput = childOutput.get();
  startup.StartupInfo.hStdError = childOutput.get();
  if (listed) startup.lpAttributeList = attributes;
  std::wstring line(commandLine.begin(), commandLine.end());
  const std::wstring path(program.begin(), program.end());
  PROCESS_INFORMATION started{};
  const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                      (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL ok = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                 nullptr, &startup.StartupInfo, &started);
  const DWORD why = GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  if (!ok) {
    error = why;
    return false;
  }
  run->process.reset(started.hProcess);
  host::UniqueHandle thread(started.hThread);
  run->inJob = run->job && AssignProcessToJobObject(run->job.get(), run->process.get());
  ResumeThread(thread.get());
  // The child's ends are the child's now: closing ours lets the reader see
  // the end of the output when the child goes.
  childInput.reset();
  childOutput.reset();

  shared_ = run;
  if (!StartThread(WriteInput, run)) run->input.reset();
  if (!StartThread(ReadOutput, run)) {
    End();
    error = GetLastError();
    return false;
  }
  return true;
}

void HostRun::End() {
  if (!shared_) return;
  // The job ends vxqhost and its worker; outside one (a system that
  // refused it), vxqhost alone, and its worker, which it debugs, ends with
  // it.
  if (shared_->inJob) {
    TerminateJobObject(shared_->job.get(), 1);
  } else if (shared_->process) {
    TerminateProcess(shared_->process.get(), 1);
  }
  shared_.reset();
}

}  // namespace vxq::preview
