// plainhost.exe: a host with nothing around the plug-in, no debugger, no
// worker, as the simplest host program loads one: "plainhost PLUGIN
// PARAMS..." loads PLUGIN with LoadLibrary, calls VXQ_Process once for
// each PARAMS and writes each answer on a line of its own in UTF-8 ("(no
// answer)" for none), then hands the record back and unloads the plug-in.
// A plug-in that does not load gives "does not load (error N)" and status
// 2. The tests compare what vxqhost answers with what it answers.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "vxq_abi.h"

namespace {

void Line(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\n", 1, &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  if (argc < 2) return 2;
  const HMODULE module = LoadLibraryW(argv[1]);
  if (module == nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "does not load (error %lu)",
                  static_cast<unsigned long>(GetLastError()));
    Line(text);
    return 2;
  }
  const auto process = reinterpret_cast<VXQ_ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "VXQ_Process")));
  const auto free = reinterpret_cast<VXQ_FreeProcessOutDataFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "VXQ_FreeProcess_OutData")));
  if (process == nullptr || free == nullptr) return 2;
  for (int i = 2; i < argc; ++i) {
    VXQ_ProcessData data{};
    data.Size = sizeof data;
    if (process(reinterpret_cast<const VXQ_WideChar*>(argv[i]), nullptr, &data) != VXQ_OK ||
        data.OutData == nullptr) {
      Line("(no answer)");
      continue;
    }
    char text[4096];
    const int length = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<wchar_t*>(data.OutData),
                                           -1, text, sizeof text, nullptr, nullptr);
    Line(length > 0 ? text : "(no answer)");
    free(&data);
  }
  FreeLibrary(module);
  return 0;
}
