// Child processes that inherit exactly what they are given. CreateProcess
// told to hand on handles gives a child every inheritable handle of its
// parent, the parent's own standard streams among them (a shell's pipe,
// which then stays open for as long as the child, or any process it
// starts, lives, and which a plug-in in the child could write to). A
// process started here gets its standard handles and the few others named,
// through PROC_THREAD_ATTRIBUTE_HANDLE_LIST, and no other.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vxq::host {

// Starts `program` with `commandLine` as CreateProcessW does with
// `creationFlags` and `environment` (null: this process's), with `input`,
// `output` and `error` as its standard handles and inheriting those and
// `others`, none else; a null handle among them is left out, every other
// one must be inheritable. False, with the system's error as the last
// error, when it did not start.
bool StartProcess(const std::u16string& program, std::u16string& commandLine, DWORD creationFlags,
                  void* environment, HANDLE input, HANDLE output, HANDLE error,
                  std::initializer_list<HANDLE> others, PROCESS_INFORMATION& started);

// The environment block (for CREATE_UNICODE_ENVIRONMENT) of a process this
// one starts as its debugger: this process's own, with `added` ("NAME=value"
// each) and _NO_DEBUG_HEAP=1. Windows gives a process its debugger starts
// the checking heap, under which a plug-in would not run as under a host;
// the variable keeps the usual one.
std::u16string DebuggeeEnvironment(const std::vector<std::u16string>& added = {});

}  // namespace vxq::host
