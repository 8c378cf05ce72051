// Drives vxqpreview.exe through its controls, as a user's keys and clicks
// reach them, for preview_tests.py and bench/preview_bench.py: a Win32
// console program that reads one command a line on standard input and
// answers each with one JSON object a line on standard output (UTF-8), so
// that a script keeps one program and one window for a group of checks.
//
//   start ARG...        starts vxqpreview.exe (in the folder --program
//                       names, else the current one) with ARG... in the
//                       Wine virtual desktop --desktop NAME,WxH (default
//                       vxqpreview-test,1600x1000), and waits up to 30 s
//                       for its window, class VxqPreviewWindow, there
//   language            {"ui":N,"acp":N}: GetUserDefaultUILanguage() and
//                       GetACP() of this process, the condition a test sets
//   set NAME TEXT       the control's text set as a user's typing leaves it:
//                       WM_SETTEXT, then EN_CHANGE to the window (a
//                       multi-line edit control sends none for WM_SETTEXT)
//   type NAME TEXT      TEXT typed into the control, one WM_CHAR a character
//   get NAME            {"text":...} for an edit, button or static control;
//                       {"rows":[[cell,...],...]} for a list view
//   wait NAME HOW TEXT MS
//                       polls the control (every 10 ms) until its text (a
//                       list view's: cells joined by tabs, rows by new
//                       lines) is TEXT (HOW "is"), holds it ("has") or is
//                       no longer it ("not"), MS milliseconds at most:
//                       {"ok":bool,"ms":elapsed,"text":...}
//   click NAME          a click on the button (BM_CLICK)
//   clipboard           {"text":...}: the clipboard's text (CF_UNICODETEXT)
//   choose NAME ROW     the list view's row ROW (from 0) selected and
//                       focused, as a click on it leaves it (LVM_SETITEMSTATE,
//                       which sends LVN_ITEMCHANGED to the window)
//   selection NAME      {"begin":N,"end":N}: an edit control's selection
//                       (EM_GETSEL), in UTF-16 units
//   ping MS             SendMessageTimeoutW(WM_NULL) with that limit:
//                       {"ok":bool,"ms":elapsed}
//   layout W H          the window resized to W x H (1 x 1: to the smallest
//                       that WM_GETMINMAXINFO allows), then {"window":[w,h],
//                       "client":[w,h],"controls":[{"id":N,"class":...,
//                       "rect":[l,t,r,b]},...]}, every visible direct child
//                       in client coordinates
//   memory              {"workingSet":N,"peak":N}: the program's working set
//                       and its peak (PROCESS_MEMORY_COUNTERS), in bytes
//   spawn EXE ARG...    runs EXE (a full path) with ARG... from this program,
//                       as the window runs vxqhost.exe (CREATE_NO_WINDOW,
//                       pipes for the standard streams), the template's
//                       text on its standard input as UTF-8; reads its
//                       output to the end and waits for it:
//                       {"ms":elapsed,"status":N,"bytes":N}
//   close               WM_CLOSE; {"ok":bool,"status":N} once it has ended
//
// TEXT is the rest of the line with \\, \t, \n and \r as escapes. NAME is a
// control's name below (ControlIds.h gives the numbers). A command that
// cannot be done answers {"error":"..."}. Nothing here knows what the
// program should show: the scripts decide.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ControlIds.h"

namespace {

struct Control {
  const char* name;
  int id;
};

constexpr Control kControls[] = {
    {"template", vxq::preview::kIdTemplate},
    {"expansion", vxq::preview::kIdExpansion},
    {"copy", vxq::preview::kIdCopy},
    {"findings", vxq::preview::kIdFindings},
    {"plugins", vxq::preview::kIdPlugins},
    {"folder", vxq::preview::kIdFolder},
    {"folder-choose", vxq::preview::kIdFolderChoose},
    {"moment-now", vxq::preview::kIdMomentNow},
    {"moment", vxq::preview::kIdMoment},
    {"locale", vxq::preview::kIdLocale},
    {"date-form", vxq::preview::kIdDateForm},
    {"status", vxq::preview::kIdStatus},
};

HWND g_window = nullptr;
HANDLE g_process = nullptr;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
  return out;
}

std::string Json(const std::wstring& text) {
  std::string out = "\"";
  for (const unsigned char c : Utf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void Answer(const std::string& json) {
  std::fputs(json.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Error(const std::string& what) { Answer("{\"error\":" + Json(Wide(what)) + "}"); }

std::wstring Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return Wide(out);
}

HWND ControlNamed(const std::string& name) {
  for (const Control& control : kControls)
    if (name == control.name) return GetDlgItem(g_window, control.id);
  return nullptr;
}

bool IsListView(HWND control) {
  wchar_t name[64] = L"";
  GetClassNameW(control, name, 64);
  return lstrcmpiW(name, WC_LISTVIEWW) == 0;
}

std::wstring WindowText(HWND control) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return L"";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, length + 1, LPARAM(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  text.resize(copied);
  return text;
}

// A list view's cells, read across processes: the LVITEMW and its text
// buffer live in the program's memory, where the control writes.
std::vector<std::vector<std::wstring>> Rows(HWND list) {
  std::vector<std::vector<std::wstring>> rows;
  const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const HWND header = HWND(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  constexpr int kChars = 2048;
  const SIZE_T size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(g_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return rows;
  for (int row = 0; row < count; ++row) {
    std::vector<std::wstring> cells;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = column;
      item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
      item.cchTextMax = kChars;
      std::vector<wchar_t> text(kChars, L'\0');
      WriteProcessMemory(g_process, remote, &item, sizeof item, nullptr);
      WriteProcessMemory(g_process, remote + sizeof(LVITEMW), text.data(), sizeof(wchar_t),
                         nullptr);
      SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(remote));
      ReadProcessMemory(g_process, remote + sizeof(LVITEMW), text.data(), kChars * sizeof(wchar_t),
                        nullptr);
      text.back() = L'\0';
      cells.emplace_back(text.data());
    }
    rows.push_back(std::move(cells));
  }
  VirtualFreeEx(g_process, remote, 0, MEM_RELEASE);
  return rows;
}

std::wstring Flat(HWND control) {
  if (!IsListView(control)) return WindowText(control);
  std::wstring text;
  for (const auto& row : Rows(control)) {
    if (!text.empty()) text += L'\n';
    for (size_t i = 0; i < row.size(); ++i) text += (i ? L"\t" : L"") + row[i];
  }
  return text;
}

struct Search {
  HWND found;
};

BOOL CALLBACK FindTop(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, vxq::preview::kWindowClass) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring g_programFolder, g_desktop = L"vxqpreview-test,1600x1000";

// Starts the program in the Wine virtual desktop g_desktop ("NAME,WxH"),
// which draws the frames and captions of Windows on the X display and holds
// this test's windows alone: `explorer /desktop=NAME,WxH PROGRAM ARG...`.
// This thread then joins that desktop, so that it sees the window and its
// messages reach it.
void Start(const std::string& rest) {
  const std::wstring name = g_desktop.substr(0, g_desktop.find(L','));
  std::wstring command =
      L"explorer.exe /desktop=" + g_desktop + L" \"" + g_programFolder + L"vxqpreview.exe\"";
  if (!rest.empty()) command += L" " + Unescaped(rest);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    Error("CreateProcess " + Utf8(command) + ": error " + std::to_string(GetLastError()));
    return;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  const DWORD begin = GetTickCount();
  Search search{nullptr};
  HDESK desktop = nullptr;
  while (GetTickCount() - begin < 30000 && !search.found) {
    if (!desktop && (desktop = OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL)) != nullptr &&
        !SetThreadDesktop(desktop)) {
      Error("SetThreadDesktop: error " + std::to_string(GetLastError()));
      return;
    }
    if (desktop) EnumDesktopWindows(desktop, FindTop, LPARAM(&search));
    if (search.found && !GetDlgItem(search.found, vxq::preview::kIdStatus)) search.found = nullptr;
    if (!search.found) Sleep(20);
  }
  g_window = search.found;
  if (!g_window) {
    Error("no VxqPreviewWindow in the desktop " + Utf8(name) + " within 30 s");
    return;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(g_window, &pid);
  g_process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  Answer("{\"ok\":true,\"ms\":" + std::to_string(GetTickCount() - begin) + "}");
}

void Choose(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  void* remote =
      VirtualAllocEx(g_process, nullptr, sizeof item, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return Error("VirtualAllocEx: error " + std::to_string(GetLastError()));
  WriteProcessMemory(g_process, remote, &item, sizeof item, nullptr);
  const LRESULT done = SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(remote));
  VirtualFreeEx(g_process, remote, 0, MEM_RELEASE);
  Answer(std::string("{\"ok\":") + (done ? "true" : "false") + "}");
}

void Clipboard() {
  std::wstring text;
  for (int tries = 0; tries < 50 && !OpenClipboard(nullptr); ++tries) Sleep(20);
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  Answer("{\"text\":" + Json(text) + "}");
}

void Selection(HWND edit) {
  // The two positions come back in the result (each below 65536 in a
  // test's template): pointers of this process mean nothing in the other.
  const LRESULT both = SendMessageW(edit, EM_GETSEL, 0, 0);
  Answer("{\"begin\":" + std::to_string(LOWORD(both)) + ",\"end\":" + std::to_string(HIWORD(both)) +
         "}");
}

void Set(HWND control, const std::wstring& text) {
  SendMessageW(control, WM_SETTEXT, 0, LPARAM(text.c_str()));
  SendMessageW(g_window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), EN_CHANGE), LPARAM(control));
  Answer("{\"ok\":true}");
}

void Type(HWND control, const std::wstring& text) {
  for (const wchar_t c : text) SendMessageW(control, WM_CHAR, WPARAM(c), 1);
  Answer("{\"ok\":true}");
}

void Get(HWND control) {
  if (!IsListView(control)) {
    Answer("{\"text\":" + Json(WindowText(control)) + "}");
    return;
  }
  std::string json = "{\"rows\":[";
  bool first = true;
  for (const auto& row : Rows(control)) {
    json += first ? "[" : ",[";
    first = false;
    for (size_t i = 0; i < row.size(); ++i) json += (i ? "," : "") + Json(row[i]);
    json += "]";
  }
  Answer(json + "]}");
}

void Wait(HWND control, const std::string& how, const std::wstring& text, DWORD limit) {
  const DWORD begin = GetTickCount();
  std::wstring now;
  bool ok = false;
  for (;;) {
    now = Flat(control);
    ok = how == "is"    ? now == text
         : how == "has" ? now.find(text) != std::wstring::npos
                        : now != text;
    if (ok || GetTickCount() - begin >= limit) break;
    Sleep(10);
  }
  Answer(std::string("{\"ok\":") + (ok ? "true" : "false") +
         ",\"ms\":" + std::to_string(GetTickCount() - begin) + ",\"text\":" + Json(now) + "}");
}

void Ping(DWORD limit) {
  const DWORD begin = GetTickCount();
  DWORD_PTR result = 0;
  const bool ok = SendMessageTimeoutW(g_window, WM_NULL, 0, 0, SMTO_NORMAL, limit, &result) != 0;
  Answer(std::string("{\"ok\":") + (ok ? "true" : "false") +
         ",\"ms\":" + std::to_string(GetTickCount() - begin) + "}");
}

struct Children {
  std::string json;
};

BOOL CALLBACK AddChild(HWND child, LPARAM param) {
  if (GetParent(child) != g_window || !IsWindowVisible(child)) return TRUE;
  auto* children = reinterpret_cast<Children*>(param);
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, g_window, reinterpret_cast<POINT*>(&rect), 2);
  wchar_t name[64] = L"";
  GetClassNameW(child, name, 64);
  if (!children->json.empty()) children->json += ",";
  children->json += "{\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"class\":" + Json(name) +
                    ",\"rect\":[" + std::to_string(rect.left) + "," + std::to_string(rect.top) +
                    "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]}";
  return TRUE;
}

void Layout(int width, int height) {
  ShowWindow(g_window, SW_RESTORE);
  SetWindowPos(g_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  // The program lays its controls out in WM_SIZE, sent within SetWindowPos;
  // a round trip more lets anything it posts to itself run first.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(g_window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
  RECT window{}, client{};
  GetWindowRect(g_window, &window);
  GetClientRect(g_window, &client);
  Children children;
  EnumChildWindows(g_window, AddChild, LPARAM(&children));
  Answer("{\"window\":[" + std::to_string(window.right - window.left) + "," +
         std::to_string(window.bottom - window.top) + "],\"client\":[" +
         std::to_string(client.right) + "," + std::to_string(client.bottom) + "],\"controls\":[" +
         children.json + "]}");
}

void Memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(g_process, &counters, sizeof counters)) {
    Error("GetProcessMemoryInfo: error " + std::to_string(GetLastError()));
    return;
  }
  Answer("{\"workingSet\":" + std::to_string(counters.WorkingSetSize) +
         ",\"peak\":" + std::to_string(counters.PeakWorkingSetSize) + "}");
}

DWORD WINAPI Drain(void* pipe) {
  char buffer[4096];
  DWORD got = 0;
  DWORD total = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got) total += got;
  return total;
}

void Spawn(const std::string& rest) {
  const std::string input = Utf8(WindowText(GetDlgItem(g_window, vxq::preview::kIdTemplate)));
  std::wstring command = Unescaped(rest);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  CreatePipe(&inRead, &inWrite, &inherit, 0);
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  PROCESS_INFORMATION started{};
  const DWORD begin = GetTickCount();
  const BOOL ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &started);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    Error("CreateProcess " + Utf8(command) + ": error " + std::to_string(GetLastError()));
    return;
  }
  const HANDLE reader = CreateThread(nullptr, 0, Drain, outRead, 0, nullptr);
  DWORD wrote = 0;
  WriteFile(inWrite, input.data(), DWORD(input.size()), &wrote, nullptr);
  CloseHandle(inWrite);
  WaitForSingleObject(reader, INFINITE);
  WaitForSingleObject(started.hProcess, INFINITE);
  const DWORD elapsed = GetTickCount() - begin;
  DWORD status = 0, bytes = 0;
  GetExitCodeProcess(started.hProcess, &status);
  GetExitCodeThread(reader, &bytes);
  CloseHandle(reader);
  CloseHandle(outRead);
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  Answer("{\"ms\":" + std::to_string(elapsed) + ",\"status\":" + std::to_string(status) +
         ",\"bytes\":" + std::to_string(bytes) + "}");
}

void Close() {
  PostMessageW(g_window, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(g_process, 10000) == WAIT_OBJECT_0;
  DWORD status = 0;
  GetExitCodeProcess(g_process, &status);
  Answer(std::string("{\"ok\":") + (ended ? "true" : "false") +
         ",\"status\":" + std::to_string(status) + "}");
  g_window = nullptr;
}

// The next word of LINE from AT on, AT moved past it and the space after.
std::string Word(const std::string& line, size_t& at) {
  const size_t end = std::min(line.find(' ', at), line.size());
  std::string word = line.substr(at, end - at);
  at = std::min(end + 1, line.size());
  return word;
}

void Do(const std::string& line) {
  size_t at = 0;
  const std::string command = Word(line, at);
  if (command == "start") return Start(line.substr(at));
  if (command == "language") {
    Answer("{\"ui\":" + std::to_string(GetUserDefaultUILanguage()) +
           ",\"acp\":" + std::to_string(GetACP()) + "}");
    return;
  }
  if (!g_window) return Error("no window: start the program first");
  if (command == "ping") return Ping(DWORD(std::stoul("0" + Word(line, at))));
  if (command == "layout") {
    const int width = std::stoi("0" + Word(line, at));
    return Layout(width, std::stoi("0" + Word(line, at)));
  }
  if (command == "memory") return Memory();
  if (command == "spawn") return Spawn(line.substr(at));
  if (command == "close") return Close();
  if (command == "clipboard") return Clipboard();
  const std::string name = Word(line, at);
  const HWND control = ControlNamed(name);
  if (!control) return Error("no control " + name);
  if (command == "set") return Set(control, Unescaped(line.substr(at)));
  if (command == "type") return Type(control, Unescaped(line.substr(at)));
  if (command == "get") return Get(control);
  if (command == "choose") return Choose(control, std::stoi("0" + Word(line, at)));
  if (command == "selection") return Selection(control);
  if (command == "click") {
    SendMessageW(control, BM_CLICK, 0, 0);
    return Answer("{\"ok\":true}");
  }
  if (command == "wait") {
    const std::string how = Word(line, at);
    const size_t last = line.rfind(' ');
    if (last < at) return Error("wait NAME HOW TEXT MS");
    return Wait(control, how, Unescaped(line.substr(at, last - at)),
                DWORD(std::stoul("0" + line.substr(last + 1))));
  }
  Error("unknown command " + command);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A crash of this program fails the test instead of waiting on a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (lstrcmpW(argv[i], L"--program") == 0) {
      g_programFolder = argv[i + 1];
      if (!g_programFolder.empty() && g_programFolder.back() != L'\\') g_programFolder += L'\\';
    } else if (lstrcmpW(argv[i], L"--desktop") == 0) {
      g_desktop = argv[i + 1];
    }
  }
  char buffer[65536];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) Do(line);
  }
  if (g_window) PostMessageW(g_window, WM_CLOSE, 0, 0);
  if (g_process && WaitForSingleObject(g_process, 5000) != WAIT_OBJECT_0)
    TerminateProcess(g_process, 1);
  return 0;
}
