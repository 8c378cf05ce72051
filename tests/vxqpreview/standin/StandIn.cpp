// A stand-in for vxqpreview.exe while the window program is not in the
// tree: the same window class, control identifiers and command line, so
// that the driver and the scripts that test the window can be run. It does
// the least of the window's work: runs `vxqhost.exe expand` from its own
// folder 300 ms after the last change, on a thread, and shows the output
// and each "FILE:LINE:COLUMN: message" of standard error as a finding.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "ControlIds.h"

using namespace vxq::preview;

namespace {

// Posted by Expand with a Result pointer in lparam; the WM_APP range keeps it clear of system and
// control messages.
constexpr UINT kDone = WM_APP + 1;
constexpr UINT_PTR kPause = 1;
HWND g_window;
// Filled in wWinMain before the message loop starts any Expand thread and only read afterwards, so
// the threads read them without a lock.
std::wstring g_folder, g_plugins, g_timeout;
// Number of the latest edit. Each job carries the value it started with, so an overtaken result
// can be recognised.
LONG g_generation = 0;

// Allocated by Expand and deleted by Proc once kDone has delivered it.
struct Result {
  LONG generation;
  std::string out, err;
};

// The first call measures, the second converts. The length is passed explicitly, so no NUL is
// counted; for empty text both calls return 0 and the result stays empty.
std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
  return out;
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// Returns only when every write handle of the pipe is closed or a read fails, so the caller must
// first close its own copy of the write end.
std::string ReadAll(HANDLE pipe) {
  std::string all;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got) all.append(buffer, got);
  return all;
}

// The pair lives on Expand's stack, so Expand has to wait for this thread before the pair goes out
// of scope.
DWORD WINAPI ReadInto(void* param) {
  auto* pair = static_cast<std::pair<HANDLE, std::string*>*>(param);
  *pair->second = ReadAll(pair->first);
  return 0;
}

struct Job {
  LONG generation;
  std::string input;
};

// Owns the job and runs off the window's thread, so that typing goes on while the child works. It
// touches no control itself; the result travels back by message.
DWORD WINAPI Expand(void* param) {
  Job* job = static_cast<Job*>(param);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  CreatePipe(&inRead, &inWrite, &inherit, 0);
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  // The child must not inherit our ends: holding a copy of inWrite, it would never see the end of
  // its own input.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = L"\"" + g_folder + L"vxqhost.exe\" expand";
  if (!g_plugins.empty()) command += L" --plugins \"" + g_plugins + L"\"";
  if (!g_timeout.empty()) command += L" --timeout " + g_timeout;
  command += L" -";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION started{};
  // Made before the start is tried, so a failed start still posts an empty result and the status
  // leaves "Expanding".
  auto* result = new Result{job->generation, {}, {}};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                     nullptr, &startup, &started)) {
    // The child has its own copies by now. While ours stayed open, ReadAll would never meet the
    // end of the output.
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    DWORD wrote = 0;
    WriteFile(inWrite, job->input.data(), DWORD(job->input.size()), &wrote, nullptr);
    CloseHandle(inWrite);
    std::pair<HANDLE, std::string*> err{errRead, &result->err};
    // Standard error is drained beside standard output; read one after the other, a child blocked
    // on the full second pipe would never finish the first.
    HANDLE errThread = CreateThread(nullptr, 0, ReadInto, &err, 0, nullptr);
    result->out = ReadAll(outRead);
    WaitForSingleObject(errThread, INFINITE);
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
  }
  delete job;
  PostMessageW(g_window, kDone, 0, LPARAM(result));
  return 0;
}

void AddColumns(HWND list, int count) {
  for (int i = 0; i < count; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 120;
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), LPARAM(&column));
  }
}

void Show(Result* result) {
  SetDlgItemTextW(g_window, kIdExpansion, Wide(result->out).c_str());
  HWND list = GetDlgItem(g_window, kIdFindings);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  std::wstring err = Wide(result->err);
  int row = 0;
  // For "t:3:14: bad" the colons are at 1, 3 and 6, giving the cells "3", "14" and "bad"; c + 2
  // skips the colon and the space. FILE is not shown.
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find(L'\n', at);
    if (end == std::wstring::npos) end = err.size();
    std::wstring line = err.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // FILE:LINE:COLUMN: MESSAGE
    size_t a = line.find(L':'), b = line.find(L':', a + 1), c = line.find(L':', b + 1);
    std::wstring cells[3] = {L"", L"", line};
    if (c != std::wstring::npos) {
      cells[0] = line.substr(a + 1, b - a - 1);
      cells[1] = line.substr(b + 1, c - b - 1);
      cells[2] = line.substr(c + 2);
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = cells[0].data();
    SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
    // Inserting an item fills column 0 only; the other columns are set as subitems of the same
    // row.
    for (int i = 1; i < 3; ++i) {
      item.iSubItem = i;
      item.pszText = cells[i].data();
      SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), LPARAM(&item));
    }
    ++row;
  }
  SetDlgItemTextW(g_window, kIdStatus, L"Ready");
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kIdTemplate && HIWORD(wparam) == EN_CHANGE) {
        InterlockedIncrement(&g_generation);
        // Setting a timer with the same identifier restarts it, so a burst of typing leads to one
        // run, 300 ms after its last change.
        SetTimer(window, kPause, 300, nullptr);
      }
      return 0;
    case WM_TIMER: {
      // A window timer repeats until it is killed.
      KillTimer(window, kPause);
      HWND edit = GetDlgItem(window, kIdTemplate);
      // The extra unit is for the NUL that GetWindowTextW writes: three characters need a buffer
      // of 4, and the returned count 3 trims it again.
      std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
      text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
      SetDlgItemTextW(window, kIdStatus, L"Expanding");
      // Closing the handle does not stop the thread, which now owns the job.
      CloseHandle(CreateThread(nullptr, 0, Expand, new Job{g_generation, Utf8(text)}, 0, nullptr));
      return 0;
    }
    case kDone: {
      auto* result = reinterpret_cast<Result*>(lparam);
      // If edit 6 came while the run for edit 5 was working, result 5 is dropped and only result 6
      // is shown.
      if (result->generation == g_generation) Show(result);
      delete result;
      return 0;
    }
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{640, 480};
      return 0;
    case WM_SIZE: {
      // For a client area 600 high, half is 280: the upper panes span 8 to 288, the lower ones 296
      // to 560, and the status line starts at 576.
      const int w = LOWORD(lparam), h = HIWORD(lparam), half = (h - 40) / 2;
      MoveWindow(GetDlgItem(window, kIdTemplate), 8, 8, w / 2 - 12, half, TRUE);
      MoveWindow(GetDlgItem(window, kIdExpansion), w / 2 + 4, 8, w / 2 - 12, half, TRUE);
      MoveWindow(GetDlgItem(window, kIdFindings), 8, half + 16, w / 2 - 12, half - 16, TRUE);
      MoveWindow(GetDlgItem(window, kIdPlugins), w / 2 + 4, half + 16, w / 2 - 12, half - 16, TRUE);
      MoveWindow(GetDlgItem(window, kIdStatus), 8, h - 24, w - 16, 20, TRUE);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  g_folder = self;
  // Keeps the trailing backslash, so a file name can be appended directly: "C:\t\a.exe" becomes
  // "C:\t\".
  g_folder.resize(g_folder.rfind(L'\\') + 1);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // A flag in last place has no value and is ignored; the inner ++i keeps a value from being read
  // as a flag.
  for (int i = 1; i + 1 < argc; ++i) {
    if (lstrcmpW(argv[i], L"--plugins") == 0) g_plugins = argv[++i];
    else if (lstrcmpW(argv[i], L"--timeout") == 0) g_timeout = argv[++i];
  }
  WNDCLASSW type{};
  type.lpfnWndProc = Proc;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  type.lpszClassName = kWindowClass;
  RegisterClassW(&type);
  g_window = CreateWindowExW(0, kWindowClass, L"vxqpreview", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 900, 640, nullptr, nullptr, instance, nullptr);
  // For a child window the menu argument carries the control identifier. The 10 by 10 size is
  // provisional, since WM_SIZE lays the controls out.
  auto make = [&](const wchar_t* cls, DWORD style, int id) {
    CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, g_window,
                    HMENU(INT_PTR(id)), instance, nullptr);
  };
  make(L"EDIT", ES_MULTILINE | ES_WANTRETURN | WS_BORDER, kIdTemplate);
  make(L"EDIT", ES_MULTILINE | ES_READONLY | WS_BORDER, kIdExpansion);
  make(WC_LISTVIEWW, LVS_REPORT, kIdFindings);
  make(WC_LISTVIEWW, LVS_REPORT, kIdPlugins);
  make(L"STATIC", 0, kIdStatus);
  AddColumns(GetDlgItem(g_window, kIdFindings), 3);
  AddColumns(GetDlgItem(g_window, kIdPlugins), 4);
  ShowWindow(g_window, show);
  SetDlgItemTextW(g_window, kIdTemplate,
                  L"\x042F \x043F\x0440\x043E\x0436\x0438\x043B %extrn(aevum, 19.08.1983#days).");
  // A multiline edit sends no EN_CHANGE when its text is set by WM_SETTEXT, so the notification is
  // sent by hand to start the first expansion.
  SendMessageW(g_window, WM_COMMAND, MAKEWPARAM(kIdTemplate, EN_CHANGE), 0);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
