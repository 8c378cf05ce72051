#include "vxqhost/win32/worker/DebugLoop_win32.h"

namespace vxq::host {

namespace {

// What the system raises when a debugged process closes a handle that is
// not open, or one protected from closing (ntstatus.h's names).
constexpr DWORD kInvalidHandle = 0xC0000008;      // STATUS_INVALID_HANDLE
constexpr DWORD kHandleNotClosable = 0xC0000235;  // STATUS_HANDLE_NOT_CLOSABLE

}  // namespace

DWORD DebugLoop::Run() {
  for (;;) {
    Between();
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, waitMs_)) {
      if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        DWORD status = 0;
        GetExitCodeProcess(process_, &status);
        return status;
      }
      continue;
    }
    Watch(event);
    DWORD how = DBG_CONTINUE;
    HANDLE file = nullptr;  // the event's handle to the module's file
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT: file = event.u.CreateProcessInfo.hFile; break;
      case LOAD_DLL_DEBUG_EVENT: file = event.u.LoadDll.hFile; break;
      case CREATE_THREAD_DEBUG_EVENT:
        threadStarts_[event.dwThreadId] =
            reinterpret_cast<const void*>(event.u.CreateThread.lpStartAddress);
        break;
      case EXCEPTION_DEBUG_EVENT: how = OnException(event); break;
      case OUTPUT_DEBUG_STRING_EVENT: how = DBG_EXCEPTION_NOT_HANDLED; break;
      case EXIT_PROCESS_DEBUG_EVENT:
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        return event.u.ExitProcess.dwExitCode;
      default: break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, how);
    // Closed once the process goes on: it waits for the debugger until then,
    // and a run's start has a dozen such events (one a module).
    if (file != nullptr) CloseHandle(file);
  }
}

DWORD DebugLoop::OnException(const DEBUG_EVENT& event) {
  if (event.u.Exception.dwFirstChance) {
    if (TakeSignal(event)) return DBG_CONTINUE;
    if (event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT &&
        !sawLoaderBreak_ && MayBeLoaderBreak(event)) {
      sawLoaderBreak_ = true;
      return DBG_CONTINUE;
    }
    if (RaisedForDebugger(event.u.Exception.ExceptionRecord)) return DBG_CONTINUE;
    return DBG_EXCEPTION_NOT_HANDLED;
  }
  if (!ending_) OnUnhandled(event);
  return DBG_EXCEPTION_NOT_HANDLED;
}

bool DebugLoop::RaisedForDebugger(const EXCEPTION_RECORD& record) const {
  if ((record.ExceptionCode != kInvalidHandle && record.ExceptionCode != kHandleNotClosable) ||
      record.NumberParameters != 0)
    return false;
  // ntdll lies at the same address in every process of a session.
  MEMORY_BASIC_INFORMATION region{};
  return VirtualQueryEx(process_, record.ExceptionAddress, &region, sizeof region) != 0 &&
         region.Type == MEM_IMAGE && region.AllocationBase == GetModuleHandleW(L"ntdll.dll");
}

void DebugLoop::End(UINT status) {
  ending_ = true;
  TerminateProcess(process_, status);
}

const void* DebugLoop::ThreadStart(DWORD thread) const {
  const auto start = threadStarts_.find(thread);
  return start != threadStarts_.end() ? start->second : nullptr;
}

}  // namespace vxq::host
