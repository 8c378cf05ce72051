#include "vxqhost/win32/worker/ProcessStart_win32.h"

#include <algorithm>
#include <vector>

#include "vxqhost/core/ReportChannel.h"

namespace vxq::host {

bool StartProcess(const std::u16string& program, std::u16string& commandLine, DWORD creationFlags,
                  void* environment, HANDLE input, HANDLE output, HANDLE error,
                  std::initializer_list<HANDLE> others, PROCESS_INFORMATION& started) {
  // Each handle once: the list refuses a handle named twice. A console
  // handle of Windows 7 (a value ending in binary 11, no kernel handle) is
  // refused too, and needs no list: Windows hands it on with the console.
  std::vector<HANDLE> handles;
  auto add = [&handles](HANDLE handle) {
    const bool consolePseudoHandle =
        (reinterpret_cast<ULONG_PTR>(handle) & 3) == 3 && GetFileType(handle) == FILE_TYPE_CHAR;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && !consolePseudoHandle &&
        std::find(handles.begin(), handles.end(), handle) == handles.end())
      handles.push_back(handle);
  };
  for (const HANDLE handle : {input, output, error}) add(handle);
  for (const HANDLE handle : others) add(handle);

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = error;
  // With nothing to inherit, nothing is handed on at all (an empty list is
  // refused).
  const bool inherits = !handles.empty();
  if (inherits) {
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      const DWORD failure = GetLastError();
      DeleteProcThreadAttributeList(attributes);
      SetLastError(failure);
      return false;
    }
    startup.lpAttributeList = attributes;
  }
  const BOOL ok =
      CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                     reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                     inherits ? TRUE : FALSE, creationFlags | EXTENDED_STARTUPINFO_PRESENT,
                     environment, nullptr, &startup.StartupInfo, &started);
  const DWORD failure = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  SetLastError(failure);
  return ok != FALSE;
}

std::u16string DebuggeeEnvironment(const std::vector<std::u16string>& added) {
  std::u16string_view current;
  wchar_t* strings = GetEnvironmentStringsW();
  if (strings != nullptr) {
    const wchar_t* end = strings;
    while (*end != L'\0') end += wcslen(end) + 1;
    current = std::u16string_view(reinterpret_cast<const char16_t*>(strings),
                                  static_cast<std::size_t>(end - strings) + 1);
  }
  std::vector<std::u16string> all = added;
  all.push_back(u"_NO_DEBUG_HEAP=1");
  std::u16string block = EnvironmentWith(current, all);
  if (strings != nullptr) FreeEnvironmentStringsW(strings);
  return block;
}

}  // namespace vxq::host
