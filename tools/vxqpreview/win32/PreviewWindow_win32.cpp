#include "vxqpreview/win32/PreviewWindow_win32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/UniqueHandle_win32.h"
#include "host/win32/Wide_win32.h"
#include "version.h"
#include "vxqhost/core/Moment.h"
#include "vxqhost/core/SystemMessage.h"
#include "vxqpreview/core/HostCommand.h"
#include "vxqpreview/core/JsonReader.h"
#include "vxqpreview/core/Layout.h"
#include "vxqpreview/core/Schedule.h"
#include "vxqpreview/core/TemplatePlace.h"
#include "vxqpreview/core/WindowTexts.h"
#include "vxqpreview/win32/ControlIds.h"
#include "vxqpreview/win32/HostRun_win32.h"

namespace vxq::preview {
namespace {

std::u16string U(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
std::u16string U(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::u16string Number(std::int64_t n) { return U(std::to_wstring(n)); }

// Adds a row of `cells` to the list view `list` at `at`, with `param` as
// its item data.
void AddRow(HWND list, int at, std::span<const std::u16string> cells, LPARAM param) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = at;
  item.lParam = param;
  item.pszText = const_cast<wchar_t*>(host::W(cells[0]));
  const int row =
      static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  for (std::size_t i = 1; i < cells.size(); ++i) {
    LVITEMW cell{};
    cell.iSubItem = static_cast<int>(i);
    cell.pszText = const_cast<wchar_t*>(host::W(cells[i]));
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  }
}

// The guide of the release, beside the program.
constexpr char16_t kGuideName[] = u"README.ru.txt";
constexpr UINT_PTR kPauseTimer = 1;
// Posted by WM_CREATE: the first runs, and the file of the command line.
constexpr UINT kStartMessage = WM_APP + 3;

// The controls, each with its part of the layout, its identifier, its
// class and style, in Tab order (the order they are made in).
struct ControlRow {
  Part part;
  int id;
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
  std::optional<host::Msg> text;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
// The template and the expansion wrap their lines at the edge, so that a
// sentence shows whole at any width.
constexpr DWORD kMultiLine = kTab | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
constexpr DWORD kList = kTab | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;

const ControlRow kControls[] = {
    {Part::kTemplateLabel, kIdTemplateLabel, L"STATIC", kChild, 0,
     host::Msg::kPreviewTemplateLabel},
    {Part::kTemplate, kIdTemplate, L"EDIT", kMultiLine | ES_WANTRETURN, WS_EX_CLIENTEDGE, {}},
    {Part::kExpansionLabel, kIdExpansionLabel, L"STATIC", kChild, 0,
     host::Msg::kPreviewExpansionLabel},
    {Part::kExpansion, kIdExpansion, L"EDIT", kMultiLine | ES_READONLY, WS_EX_CLIENTEDGE, {}},
    {Part::kCopy, kIdCopy, L"BUTTON", kTab | BS_PUSHBUTTON, 0, host::Msg::kPreviewCopy},
    {Part::kFindingsLabel, kIdFindingsLabel, L"STATIC", kChild, 0,
     host::Msg::kPreviewFindingsLabel},
    {Part::kFindings, kIdFindings, WC_LISTVIEWW, kList, WS_EX_CLIENTEDGE, {}},
    {Part::kPluginsLabel, kIdPluginsLabel, L"STATIC", kChild, 0, host::Msg::kPreviewPluginsLabel},
    {Part::kPlugins, kIdPlugins, WC_LISTVIEWW, kList, WS_EX_CLIENTEDGE, {}},
    {Part::kFolderLabel, kIdFolderLabel, L"STATIC", kChild, 0, host::Msg::kPreviewFolderLabel},
    {Part::kFolder, kIdFolder, L"EDIT", kTab | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {}},
    {Part::kFolderChoose, kIdFolderChoose, L"BUTTON", kTab | BS_PUSHBUTTON, 0,
     host::Msg::kPreviewFolderChoose},
    {Part::kMomentLabel, kIdMomentLabel, L"STATIC", kChild, 0, host::Msg::kPreviewMomentLabel},
    {Part::kMomentNow, kIdMomentNow, L"BUTTON", kTab | BS_AUTOCHECKBOX, 0,
     host::Msg::kPreviewMomentNow},
    {Part::kMoment, kIdMoment, DATETIMEPICK_CLASSW, kTab | DTS_SHORTDATECENTURYFORMAT, 0, {}},
    {Part::kLocaleLabel, kIdLocaleLabel, L"STATIC", kChild, 0, host::Msg::kPreviewLocaleLabel},
    {Part::kLocale, kIdLocale, WC_COMBOBOXW, kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {}},
    {Part::kDateForm, kIdDateForm, L"STATIC", kChild | SS_NOPREFIX | SS_ENDELLIPSIS, 0, {}},
    {Part::kStatus, kIdStatus, L"STATIC", kChild | SS_NOPREFIX | SS_ENDELLIPSIS, 0, {}},
};

// The columns of the two lists: each its heading and the least width, in
// average characters, its contents usually need.
struct ColumnRow {
  Part list;
  int index;
  host::Msg heading;
  int least;
};

const ColumnRow kColumns[] = {
    {Part::kFindings, 0, host::Msg::kPreviewColumnLine, 6},
    {Part::kFindings, 1, host::Msg::kPreviewColumnColumn, 6},
    {Part::kFindings, 2, host::Msg::kPreviewColumnWhat, 60},
    {Part::kPlugins, 0, host::Msg::kPreviewColumnFile, 16},
    {Part::kPlugins, 1, host::Msg::kPreviewColumnId, 10},
    {Part::kPlugins, 2, host::Msg::kPreviewColumnName, 16},
    {Part::kPlugins, 3, host::Msg::kPreviewColumnVersion, 30},
};

// A text without its access-key mark, as the font measures it.
std::u16string WithoutMark(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  return text;
}

template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(module), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

// The window's DPI: its monitor's where the system tells it (Windows 10
// 1607 and later), else the system's.
UINT DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get != nullptr && window != nullptr) {
    if (const UINT dpi = get(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The message font of the system (what dialogs use), at `dpi`.
HFONT MessageFont(UINT dpi) {
  using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  static const auto forDpi = SystemFunction<ForDpiFn>(L"user32.dll", "SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const UINT system = DpiOf(nullptr);
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(system));
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The rectangle of a window for a client area, with its frame and menu at
// `dpi`.
RECT WindowRectFor(Size client, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = SystemFunction<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect{0, 0, client.width, client.height};
  if (adjust != nullptr) {
    adjust(&rect, style, TRUE, exStyle, dpi);
  } else {
    AdjustWindowRectEx(&rect, style, TRUE, exStyle);
  }
  return rect;
}

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return U(text);
}

std::u16string LocaleInfo(const std::u16string& name, LCTYPE type) {
  wchar_t value[256];
  const wchar_t* locale = name.empty() ? LOCALE_NAME_USER_DEFAULT : host::W(name);
  const int length = GetLocaleInfoEx(locale, type, value, 256);
  return length > 1 ? U(std::wstring(value, static_cast<std::size_t>(length - 1))) : u"";
}

BOOL CALLBACK AddLocale(LPWSTR name, DWORD, LPARAM list) {
  if (name[0] != L'\0') reinterpret_cast<std::vector<std::u16string>*>(list)->push_back(U(name));
  return TRUE;
}

// "(ошибка 2: Не удается найти указанный файл.)", as vxqhost says a
// system error.
std::u16string SystemError(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const std::u16string said = text != nullptr ? U(text) : u"";
  if (text != nullptr) LocalFree(text);
  return host::SystemErrorText(code, said);
}

// One row of the findings.
struct Finding {
  std::int64_t line = 0, column = 0;  // 0: no place
  std::u16string macro;
  std::u16string what;
};

// What a run of expand has said so far.
struct Expansion {
  std::u16string text;
  std::vector<Finding> findings;
  bool ended = false;  // its "end" came
};

class PreviewWindow {
 public:
  PreviewWindow(HINSTANCE instance, const StartSettings& start)
      : instance_(instance), start_(start) {}

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  HWND window() const { return window_; }

 private:
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Create();
  void ApplyDpi(UINT dpi);
  void PlaceControls();
  HWND Control(Part part) const { return controls_[static_cast<std::size_t>(part)]; }
  void AddColumns();
  void FillLocales();
  void ShowDateForm();
  void SetStatus(const std::u16string& text) {
    SetWindowTextW(Control(Part::kStatus), host::W(text));
  }
  // The status line from what is under way: «Готово» only once nothing
  // runs and no change waits, so that whoever reads it knows the
  // expansion shown is that of the template shown.
  void ShowState();
  static LRESULT CALLBACK TemplateProcedure(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                            DWORD_PTR self);
  void TemplateEdited();

  // Runs.
  HostSettings Settings() const;
  std::u16string HostPath() const { return host::JoinPath(programFolder_, u"vxqhost.exe"); }
  bool StartRun(HostRun& run, std::uint32_t& tag, const std::vector<std::u16string>& args,
                std::string input);
  void Changed();
  void StartExpansion();
  void ListPlugins();
  void OnLines(std::uint32_t tag, const std::string& lines);
  // Whether what run `tag` says is still to be taken: it is one of the
  // runs under way, and for an expansion, the latest.
  bool Current(std::uint32_t tag) const;
  void OnEnd(std::uint32_t tag, DWORD status);
  void OnRecord(std::uint32_t tag, const std::optional<JsonObject>& record,
                const std::string& line);
  void ShowExpansion();

  // Commands.
  void OnCommand(int id, int code);
  void OnNotify(const NMHDR& header);
  void ChooseFinding(bool focus);
  void OpenTemplate(const std::u16string& path);
  void AskOpen();
  void SaveExpansion();
  void CopyExpansion();
  void ChooseFolder();
  void ShowGuide();
  void SetTemplate(const std::u16string& text);
  void Tell(host::Msg key, std::initializer_list<std::u16string_view> args, UINT icon);

  HINSTANCE instance_;
  StartSettings start_;
  HWND window_ = nullptr;
  std::array<HWND, kPartCount> controls_{};
  HFONT font_ = nullptr;
  UINT dpi_ = 96;
  Metrics metrics_;

  std::u16string programFolder_;
  std::u16string folder_;
  std::vector<std::u16string> locales_;  // per item of the combo box; "" the user's

  // The template as a file opened and not edited since: its runs read the
  // file itself.
  std::u16string file_;
  bool settingTemplate_ = false;
  bool templateTouched_ = false;

  Schedule schedule_;
  std::uint32_t nextTag_ = 0;
  HostRun expandRun_, pluginsRun_, menuRun_;
  std::uint32_t expandTag_ = 0, pluginsTag_ = 0, menuTag_ = 0;
  RunNumber expandNumber_ = 0;
  Expansion pending_;              // of the run under way
  std::u16string expansion_;       // shown, as vxqhost wrote it
  std::vector<Finding> findings_;  // shown
  bool started_ = false;           // the first runs are made
  HWND focus_ = nullptr;           // the control that had the focus last
  std::u16string waiting_;         // what the run under way waits for
  std::u16string problem_;         // why the last run did not start
  std::u16string menuPlugin_;      // the plug-in whose menu item starts the template
};

LRESULT CALLBACK PreviewWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<PreviewWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

void PreviewWindow::Create() {
  for (const ControlRow& row : kControls) {
    const std::u16string text = row.text ? host::Say(*row.text) : u"";
    HWND control =
        CreateWindowExW(row.exStyle, row.windowClass, host::W(text), row.style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance_, nullptr);
    controls_[static_cast<std::size_t>(row.part)] = control;
  }
  // No limit but memory on the template and the expansion (an edit
  // control takes 32767 characters unless told).
  SendMessageW(Control(Part::kTemplate), EM_SETLIMITTEXT, 0, 0);
  SendMessageW(Control(Part::kExpansion), EM_SETLIMITTEXT, 0, 0);
  for (Part list : {Part::kFindings, Part::kPlugins}) {
    const LPARAM styles = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
    SendMessageW(Control(list), LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(styles), styles);
  }
  SendMessageW(Control(Part::kMoment), DTM_SETFORMATW, 0,
               reinterpret_cast<LPARAM>(L"dd.MM.yyyy HH:mm"));

  programFolder_ = host::ProgramFolder();
  folder_ = start_.plugins.empty() ? programFolder_ : host::FullPath(start_.plugins);
  SetWindowTextW(Control(Part::kFolder), host::W(folder_));
  if (!start_.moment.empty()) {
    // The moment given: shown in the picker when it is one (vxqhost says
    // what is wrong with one that is not).
    if (const std::optional<host::Moment> at = host::ParseMoment(start_.moment)) {
      SYSTEMTIME shown{};
      shown.wYear = static_cast<WORD>(at->year);
      shown.wMonth = static_cast<WORD>(at->month);
      shown.wDay = static_cast<WORD>(at->day);
      shown.wDayOfWeek = static_cast<WORD>(at->dayOfWeek);
      shown.wHour = static_cast<WORD>(at->hour);
      shown.wMinute = static_cast<WORD>(at->minute);
      SendMessageW(Control(Part::kMoment), DTM_SETSYSTEMTIME, GDT_VALID,
                   reinterpret_cast<LPARAM>(&shown));
    }
  } else {
    SendMessageW(Control(Part::kMomentNow), BM_SETCHECK, BST_CHECKED, 0);
  }
  EnableWindow(Control(Part::kMoment), start_.moment.empty() ? FALSE : TRUE);
  FillLocales();
  AddColumns();
  ApplyDpi(DpiOf(window_));
  ShowState();
  DragAcceptFiles(window_, TRUE);
  // A text set from outside (WM_SETTEXT: a test driver, a tool that reads
  // the screen aloud and types) is an edit too, although a multi-line edit
  // control says nothing of it (no EN_CHANGE).
  SetWindowSubclass(Control(Part::kTemplate), TemplateProcedure, 1,
                    reinterpret_cast<DWORD_PTR>(this));
  SetFocus(Control(Part::kTemplate));
  // The runs and the file once the window shows, so that a file that does
  // not open is said over the window.
  PostMessageW(window_, kStartMessage, 0, 0);
}

void PreviewWindow::AddColumns() {
  for (const ColumnRow& row : kColumns) {
    const std::u16string text = host::Say(row.heading);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(host::W(text));
    column.cx = row.least * metrics_.em;
    column.iSubItem = row.index;
    SendMessageW(Control(row.list), LVM_INSERTCOLUMNW, static_cast<WPARAM>(row.index),
                 reinterpret_cast<LPARAM>(&column));
  }
}

// The fonts and measures for `dpi`: at the start, and when the window
// moves to a monitor of another DPI.
void PreviewWindow::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT font = MessageFont(dpi);
  for (HWND control : controls_)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;

  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  auto width = [&](const std::u16string& text) {
    const std::u16string shown = WithoutMark(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, host::W(shown), static_cast<int>(shown.size()), &size);
    return static_cast<int>(size.cx);
  };
  metrics_.line = tm.tmHeight + tm.tmExternalLeading;
  metrics_.em = std::max<int>(tm.tmAveCharWidth, 1);
  metrics_.copyText = width(host::Say(host::Msg::kPreviewCopy));
  metrics_.folderText = width(host::Say(host::Msg::kPreviewFolderChoose));
  metrics_.nowText = width(host::Say(host::Msg::kPreviewMomentNow));
  metrics_.momentLabelText = width(host::Say(host::Msg::kPreviewMomentLabel));
  metrics_.localeLabelText = width(host::Say(host::Msg::kPreviewLocaleLabel));
  metrics_.expansionLabelText = width(host::Say(host::Msg::kPreviewExpansionLabel));
  metrics_.momentText = width(u"88.88.8888 88:88");
  std::array<int, std::size(kColumns)> headers{};
  for (std::size_t i = 0; i < std::size(kColumns); ++i)
    headers[i] = width(host::Say(kColumns[i].heading));
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  // The list of locales opens as wide as their names need.
  SendMessageW(Control(Part::kLocale), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(48 * metrics_.em),
               0);

  // The columns: as wide as their headings, at least as their contents
  // usually need.
  for (const ColumnRow& row : kColumns) {
    const int columnWidth =
        std::max(row.least * metrics_.em,
                 headers[static_cast<std::size_t>(&row - kColumns)] + 4 * metrics_.em);
    SendMessageW(Control(row.list), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(row.index),
                 columnWidth);
  }
  PlaceControls();
}

void PreviewWindow::PlaceControls() {
  RECT client{};
  GetClientRect(window_, &client);
  const Layout layout = LayOut({client.right, client.bottom}, metrics_);
  HDWP moves = BeginDeferWindowPos(static_cast<int>(kPartCount));
  for (std::size_t i = 0; i < kPartCount; ++i) {
    const Rect& r = layout.rects[i];
    int height = r.Height();
    // A drop-down list's height is that of the list it opens.
    if (static_cast<Part>(i) == Part::kLocale) height += 16 * metrics_.line;
    moves = DeferWindowPos(moves, controls_[i], nullptr, r.left, r.top, r.Width(), height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EndDeferWindowPos(moves);
  // The last column of the findings takes the rest of the width.
  SendMessageW(Control(Part::kFindings), LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
  // A static text that moves or wraps anew paints only what it covers now:
  // without this, what it showed before stays on the window's face.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void PreviewWindow::FillLocales() {
  std::vector<std::u16string> names;
  EnumSystemLocalesEx(AddLocale, LOCALE_WINDOWS, reinterpret_cast<LPARAM>(&names), nullptr);
  const std::u16string user = LocaleInfo(u"", LOCALE_SNAME);
  auto shown = [](const std::u16string& name) {
    return LocaleInfo(name, LOCALE_SLOCALIZEDDISPLAYNAME) + u" (" + name + u")";
  };
  std::vector<std::pair<std::u16string, std::u16string>> rows;  // shown, name
  for (const std::u16string& name : names)
    if (name != user) rows.emplace_back(shown(name), name);
  std::sort(rows.begin(), rows.end());
  HWND combo = Control(Part::kLocale);
  // The user's own first: no --locale, so that their own settings of the
  // date form hold as in their host.
  locales_.assign(1, u"");
  SendMessageW(
      combo, CB_ADDSTRING, 0,
      reinterpret_cast<LPARAM>(host::W(host::Say(host::Msg::kPreviewUserLocale, {shown(user)}))));
  int chosen = 0;
  for (const auto& [text, name] : rows) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(host::W(text)));
    if (!start_.locale.empty() &&
        CompareStringOrdinal(host::W(name), -1, host::W(start_.locale), -1, TRUE) == CSTR_EQUAL)
      chosen = static_cast<int>(locales_.size());
    locales_.push_back(name);
  }
  if (!start_.locale.empty() && chosen == 0) {
    // A name the system does not list is still handed to vxqhost, which
    // says what is wrong with it.
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(host::W(start_.locale)));
    chosen = static_cast<int>(locales_.size());
    locales_.push_back(start_.locale);
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  ShowDateForm();
}

void PreviewWindow::ShowDateForm() {
  const LRESULT item = SendMessageW(Control(Part::kLocale), CB_GETCURSEL, 0, 0);
  const std::u16string name = item >= 0 && static_cast<std::size_t>(item) < locales_.size()
                                  ? locales_[static_cast<std::size_t>(item)]
                                  : u"";
  SetWindowTextW(Control(Part::kDateForm),
                 host::W(DateFormInWords(LocaleInfo(name, LOCALE_SSHORTDATE),
                                         LocaleInfo(name, LOCALE_SDATE))));
}

HostSettings PreviewWindow::Settings() const {
  HostSettings settings;
  settings.plugins = folder_;
  const LRESULT item = SendMessageW(Control(Part::kLocale), CB_GETCURSEL, 0, 0);
  if (item >= 0 && static_cast<std::size_t>(item) < locales_.size())
    settings.locale = locales_[static_cast<std::size_t>(item)];
  if (SendMessageW(Control(Part::kMomentNow), BM_GETCHECK, 0, 0) != BST_CHECKED) {
    SYSTEMTIME at{};
    if (SendMessageW(Control(Part::kMoment), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&at)) ==
        GDT_VALID) {
      settings.moment = MomentArgument(at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute);
    }
  }
  settings.timeout = start_.timeout;
  return settings;
}

bool PreviewWindow::StartRun(HostRun& run, std::uint32_t& tag,
                             const std::vector<std::u16string>& args, std::string input) {
  tag = ++nextTag_;
  DWORD error = 0;
  if (run.Start(window_, tag, HostPath(), CommandLine(HostPath(), args), std::move(input), error)) {
    problem_.clear();
    return true;
  }
  tag = 0;
  problem_ = host::Say(host::Msg::kPreviewNoHost, {SystemError(error), programFolder_});
  findings_.assign(1, {0, 0, u"", problem_});
  ShowExpansion();
  return false;
}

// A change of what the expansion depends on: the run under way is ended
// at once, and a new one starts once the pause is over.
void PreviewWindow::Changed() {
  if (schedule_.Changed(GetTickCount64())) {
    expandRun_.End();
    expandTag_ = 0;
  }
  waiting_.clear();
  SetTimer(window_, kPauseTimer, static_cast<UINT>(kPause), nullptr);
  ShowState();
}

void PreviewWindow::ShowState() {
  if (!problem_.empty()) {
    SetStatus(problem_);
  } else if (!started_ || pluginsTag_ != 0) {
    SetStatus(host::Say(host::Msg::kPreviewListing));
  } else if (!waiting_.empty()) {
    SetStatus(waiting_);
  } else if (menuTag_ != 0 || expandTag_ != 0 || schedule_.Wait(GetTickCount64())) {
    SetStatus(host::Say(host::Msg::kPreviewExpanding));
  } else {
    SetStatus(host::Say(host::Msg::kPreviewReady));
  }
}

void PreviewWindow::StartExpansion() {
  const std::optional<RunNumber> number = schedule_.Start(GetTickCount64());
  if (!number) return;
  expandNumber_ = *number;
  pending_ = {};
  std::string input;
  if (file_.empty()) input = host::EncodeUtf8(WindowText(Control(Part::kTemplate)));
  waiting_.clear();
  if (!StartRun(expandRun_, expandTag_, ExpandArguments(Settings(), file_), std::move(input)))
    schedule_.Ended(expandNumber_);
  ShowState();
}

void PreviewWindow::ListPlugins() {
  ListView_DeleteAllItems(Control(Part::kPlugins));
  menuPlugin_.clear();
  StartRun(pluginsRun_, pluginsTag_, PluginsArguments(Settings()), "");
  ShowState();
}

bool PreviewWindow::Current(std::uint32_t tag) const {
  if (tag == 0) return false;
  if (tag == expandTag_) return schedule_.Shows(expandNumber_);
  return tag == pluginsTag_ || tag == menuTag_;
}

void PreviewWindow::OnLines(std::uint32_t tag, const std::string& lines) {
  std::size_t start = 0;
  // A run ends at its "end", and nothing after that counts.
  while (start < lines.size() && Current(tag)) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    OnRecord(tag, ReadJsonLine(line), line);
  }
}

void PreviewWindow::OnRecord(std::uint32_t tag, const std::optional<JsonObject>& record,
                             const std::string& line) {
  if (!record) {
    // Something that is no finding of vxqhost's, said as it came.
    const Finding finding{0, 0, u"",
                          host::Say(host::Msg::kPreviewNotAFinding, {host::ShownBytes(line)})};
    if (tag == expandTag_) {
      pending_.findings.push_back(finding);
    } else {
      findings_.push_back(finding);
      ShowExpansion();
    }
    return;
  }
  const std::u16string kind = record->Text(u"kind").value_or(u"");
  const std::u16string message = record->Text(u"message").value_or(u"");
  if (kind == u"end") {
    // The run is over once vxqhost says so, even while a process it left
    // behind (one a plug-in started) still holds its output open.
    if (tag == expandTag_) pending_.ended = true;
    OnEnd(tag, static_cast<DWORD>(record->Number(u"status").value_or(0)));
    return;
  }
  if (tag == pluginsTag_) {
    if (kind == u"plugin") {
      HWND list = Control(Part::kPlugins);
      const std::u16string file = record->Text(u"file").value_or(u"");
      const std::u16string cells[] = {file, record->Text(u"id").value_or(u""),
                                      record->Text(u"name").value_or(u""),
                                      record->Text(u"version").value_or(message)};
      AddRow(list, ListView_GetItemCount(list), cells, 0);
      // The template starts with vxqaevum.vxq's menu item, else with that
      // of the first plug-in that loads.
      if (record->Text(u"id")) {
        if (CompareStringOrdinal(host::W(file), -1, L"vxqaevum.vxq", -1, TRUE) == CSTR_EQUAL ||
            menuPlugin_.empty())
          menuPlugin_ = file;
      }
    }
    return;
  }
  if (tag == menuTag_) {
    if (kind == u"menu" && !templateTouched_ && file_.empty() &&
        GetWindowTextLengthW(Control(Part::kTemplate)) == 0)
      SetTemplate(WithWindowsLineEnds(record->Text(u"template").value_or(u"")));
    return;
  }
  // The expansion under way.
  if (kind == u"text") {
    pending_.text += record->Text(u"text").value_or(u"");
  } else if (kind == u"unexpanded" || kind == u"near-miss" || kind == u"note" || kind == u"error" ||
             kind == u"warning") {
    Finding finding;
    finding.line = record->Number(u"line").value_or(0);
    finding.column = record->Number(u"column").value_or(0);
    finding.macro = record->Text(u"macro").value_or(u"");
    finding.what = message;
    const std::u16string plugin = record->Text(u"plugin").value_or(u"");
    if (kind == u"warning" && !plugin.empty() && message.find(plugin) == std::u16string::npos)
      finding.what = plugin + u": " + message;
    pending_.findings.push_back(std::move(finding));
  } else if (kind == u"waiting") {
    // What came before the call that takes long shows while it runs.
    expansion_ = pending_.text;
    findings_ = pending_.findings;
    ShowExpansion();
    waiting_ = host::Say(
        host::Msg::kPreviewWaiting,
        {record->Text(u"plugin").value_or(u""), Number(record->Number(u"limit").value_or(0))});
    ShowState();
  }
}

void PreviewWindow::OnEnd(std::uint32_t tag, DWORD status) {
  if (!Current(tag)) return;
  if (tag == pluginsTag_) {
    pluginsTag_ = 0;
    if (!menuPlugin_.empty() && start_.file.empty() && !templateTouched_)
      StartRun(menuRun_, menuTag_, MenuArguments(Settings(), host::JoinPath(folder_, menuPlugin_)),
               "");
    else if (!templateTouched_ && file_.empty())
      Changed();  // no plug-in to start from: the empty template expands
    ShowState();
    return;
  }
  if (tag == menuTag_) {
    menuTag_ = 0;
    if (!templateTouched_ && file_.empty() && GetWindowTextLengthW(Control(Part::kTemplate)) == 0)
      Changed();
    ShowState();
    return;
  }
  schedule_.Ended(expandNumber_);
  expandTag_ = 0;
  if (!pending_.ended)
    pending_.findings.push_back(
        {0, 0, u"",
         host::Say(host::Msg::kPreviewCutShort, {Number(static_cast<std::int64_t>(status))})});
  expansion_ = std::move(pending_.text);
  findings_ = std::move(pending_.findings);
  pending_ = {};
  waiting_.clear();
  ShowExpansion();
  ShowState();
}

void PreviewWindow::ShowExpansion() {
  SetWindowTextW(Control(Part::kExpansion), host::W(WithWindowsLineEnds(expansion_)));
  HWND list = Control(Part::kFindings);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    const Finding& f = findings_[i];
    const std::u16string cells[] = {f.line > 0 ? Number(f.line) : u"",
                                    f.column > 0 ? Number(f.column) : u"", f.what};
    AddRow(list, static_cast<int>(i), cells, static_cast<LPARAM>(i));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The finding chosen in the list: its place selected in the template.
void PreviewWindow::ChooseFinding(bool focus) {
  HWND list = Control(Part::kFindings);
  const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) return;
  const Finding& f = findings_[static_cast<std::size_t>(row)];
  HWND edit = Control(Part::kTemplate);
  const std::optional<Selection> place = PlaceOf(WindowText(edit), f.line, f.column, f.macro);
  if (!place) return;
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(place->begin), static_cast<LPARAM>(place->end));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  if (focus) SetFocus(edit);
}

void PreviewWindow::TemplateEdited() {
  templateTouched_ = true;
  file_.clear();  // edited: the runs read the window's text now
  Changed();
}

LRESULT CALLBACK PreviewWindow::TemplateProcedure(HWND edit, UINT message, WPARAM w, LPARAM l,
                                                  UINT_PTR, DWORD_PTR self) {
  const LRESULT result = DefSubclassProc(edit, message, w, l);
  auto* window = reinterpret_cast<PreviewWindow*>(self);
  if (message == WM_SETTEXT && result == TRUE && !window->settingTemplate_)
    window->TemplateEdited();
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, TemplateProcedure, 1);
  return result;
}

void PreviewWindow::SetTemplate(const std::u16string& text) {
  settingTemplate_ = true;
  SetWindowTextW(Control(Part::kTemplate), host::W(text));
  settingTemplate_ = false;
  Changed();
}

void PreviewWindow::Tell(host::Msg key, std::initializer_list<std::u16string_view> args,
                         UINT icon) {
  MessageBoxW(window_, host::W(host::Say(key, args)), host::W(host::Say(host::Msg::kPreviewTitle)),
              MB_OK | icon);
}

void PreviewWindow::OpenTemplate(const std::u16string& path) {
  host::UniqueHandle file(CreateFileW(host::W(host::SystemPath(path)), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  DWORD why = ERROR_SUCCESS;
  if (!file) {
    why = GetLastError();
  } else {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
  }
  if (why != ERROR_SUCCESS) {
    Tell(host::Msg::kPreviewOpenFailed, {path, SystemError(why)}, MB_ICONERROR);
    return;
  }
  std::u16string text;
  if (const std::optional<std::u16string> decoded = DecodeTemplateFile(bytes)) {
    text = *decoded;
  } else {
    // Not UTF-8: shown in the ANSI code page; vxqhost says where.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    text = U(wide);
  }
  // The file as opened is what the runs read until the first edit.
  file_ = path;
  templateTouched_ = true;
  SetTemplate(WithWindowsLineEnds(text));
  SetWindowTextW(window_,
                 host::W(host::BaseName(path) + u" \u2014 " + host::Say(host::Msg::kPreviewTitle)));
}

std::u16string Filter(std::initializer_list<std::pair<host::Msg, const char16_t*>> rows) {
  std::u16string filter;
  for (const auto& [key, pattern] : rows) {
    filter += host::Say(key);
    filter += u'\0';
    filter += pattern;
    filter += u'\0';
  }
  return filter;
}

void PreviewWindow::AskOpen() {
  wchar_t path[32768] = L"";
  const std::u16string filter = Filter(
      {{host::Msg::kPreviewFilterTemplates, u"*.txt"}, {host::Msg::kPreviewFilterAll, u"*.*"}});
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = host::W(filter);
  dialog.lpstrFile = path;
  dialog.nMaxFile = 32768;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_HIDEREADONLY;
  if (GetOpenFileNameW(&dialog)) OpenTemplate(U(path));
}

void PreviewWindow::SaveExpansion() {
  wchar_t path[32768] = L"";
  const std::u16string filter =
      Filter({{host::Msg::kPreviewFilterText, u"*.txt"}, {host::Msg::kPreviewFilterAll, u"*.*"}});
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = host::W(filter);
  dialog.lpstrFile = path;
  dialog.nMaxFile = 32768;
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return;
  // UTF-8 without a mark, line ends as vxqhost wrote them: the file
  // vxqhost itself writes for the same template.
  const std::string bytes = host::EncodeUtf8(expansion_);
  const std::u16string chosen = U(path);
  host::UniqueHandle file(CreateFileW(host::W(host::SystemPath(chosen)), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file ||
      !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size() || !CloseHandle(file.release())) {
    Tell(host::Msg::kPreviewSaveFailed, {chosen, SystemError(GetLastError())}, MB_ICONERROR);
  }
}

void PreviewWindow::CopyExpansion() {
  const std::u16string text = WithWindowsLineEnds(expansion_);
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const SIZE_T size = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (void* to = GlobalLock(memory)) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char16_t*>(to));
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void PreviewWindow::ChooseFolder() {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
    return;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(host::W(host::Say(host::Msg::kPreviewChooseFolder)));
  IShellItem* current = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(host::W(folder_), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(&current)))) {
    dialog->SetFolder(current);
    current->Release();
  }
  std::u16string chosen;
  if (SUCCEEDED(dialog->Show(window_))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->GetResult(&item))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = U(path);
        CoTaskMemFree(path);
      }
      item->Release();
    }
  }
  dialog->Release();
  if (chosen.empty() || chosen == folder_) return;
  folder_ = chosen;
  SetWindowTextW(Control(Part::kFolder), host::W(folder_));
  ListPlugins();
  Changed();
}

void PreviewWindow::ShowGuide() {
  const std::u16string guide = host::JoinPath(programFolder_, kGuideName);
  if (host::KindOf(guide) != host::PathKind::kFile) {
    Tell(host::Msg::kPreviewNoGuide, {guide}, MB_ICONINFORMATION);
    return;
  }
  ShellExecuteW(window_, L"open", host::W(guide), nullptr, host::W(programFolder_), SW_SHOWNORMAL);
}

void PreviewWindow::OnCommand(int id, int code) {
  switch (id) {
    case kIdTemplate:
      if (code == EN_CHANGE && !settingTemplate_) TemplateEdited();
      break;
    case kIdCopy: CopyExpansion(); break;
    case kIdFolderChoose: ChooseFolder(); break;
    case kIdMomentNow:
      if (code == BN_CLICKED) {
        const bool now = SendMessageW(Control(Part::kMomentNow), BM_GETCHECK, 0, 0) == BST_CHECKED;
        EnableWindow(Control(Part::kMoment), now ? FALSE : TRUE);
        Changed();
      }
      break;
    case kIdLocale:
      if (code == CBN_SELCHANGE) {
        ShowDateForm();
        Changed();
      }
      break;
    case IDOK:  // Enter, which IsDialogMessage turns into IDOK
      if (GetFocus() == Control(Part::kFindings)) ChooseFinding(true);
      break;
    case kCmdOpen: AskOpen(); break;
    case kCmdSaveExpansion: SaveExpansion(); break;
    case kCmdExit: DestroyWindow(window_); break;
    case kCmdGuide: ShowGuide(); break;
    case kCmdAbout:
      Tell(host::Msg::kPreviewAbout, {u"" VXQ_VERSION_STRING}, MB_ICONINFORMATION);
      break;
    default: break;
  }
}

void PreviewWindow::OnNotify(const NMHDR& header) {
  if (header.idFrom == static_cast<UINT_PTR>(kIdFindings)) {
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if ((change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0)
        ChooseFinding(false);
    } else if (header.code == NM_DBLCLK) {
      ChooseFinding(true);
    }
  } else if (header.idFrom == static_cast<UINT_PTR>(kIdMoment) &&
             header.code == DTN_DATETIMECHANGE) {
    Changed();
  }
}

LRESULT PreviewWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CREATE: Create(); return 0;
    case WM_SIZE: PlaceControls(); return 0;
    case WM_GETMINMAXINFO: {
      const Size least = MinimumClientSize(metrics_);
      const RECT frame =
          WindowRectFor(least, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)),
                        static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)), dpi_);
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(w));
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_TIMER:
      if (w == kPauseTimer) {
        KillTimer(window_, kPauseTimer);
        const std::optional<Millis> wait = schedule_.Wait(GetTickCount64());
        if (wait && *wait > 0)
          SetTimer(window_, kPauseTimer, static_cast<UINT>(*wait), nullptr);
        else
          StartExpansion();
      }
      return 0;
    case kLineMessage: {
      std::unique_ptr<std::string> lines(reinterpret_cast<std::string*>(l));
      OnLines(static_cast<std::uint32_t>(w), *lines);
      return 0;
    }
    case kEndMessage: OnEnd(static_cast<std::uint32_t>(w), static_cast<DWORD>(l)); return 0;
    case kStartMessage:
      started_ = true;
      ListPlugins();
      if (!start_.file.empty()) OpenTemplate(host::FullPath(start_.file));
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus gets it back when the user returns
      // to the window (Alt+Tab, a click on its frame), as in a dialog.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
      }
      return DefWindowProcW(window_, message, w, l);
    case WM_SETFOCUS: SetFocus(focus_ != nullptr ? focus_ : Control(Part::kTemplate)); return 0;
    case WM_NEXTDLGCTL: {
      // What a dialog's own procedure does, for the window is none: the
      // multi-line edits and the access keys of the labels (through
      // IsDialogMessage) ask for the next control so.
      HWND next = LOWORD(l) != 0 ? reinterpret_cast<HWND>(w)
                                 : GetNextDlgTabItem(window_, GetFocus(), w != 0 ? TRUE : FALSE);
      // The caret and selection of an edit stay where they were: tabbing
      // into the template must not choose it whole for the next key to
      // replace.
      if (next != nullptr) SetFocus(next);
      return 0;
    }
    case WM_COMMAND: OnCommand(LOWORD(w), HIWORD(w)); return 0;
    case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(l)); return 0;
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(w);
      wchar_t path[32768];
      if (DragQueryFileW(drop, 0, path, 32768) > 0) OpenTemplate(U(path));
      DragFinish(drop);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // The expansion is a text to read, on the background of texts, not
      // greyed as read-only edits are by default.
      if (reinterpret_cast<HWND>(l) == Control(Part::kExpansion)) {
        SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      return DefWindowProcW(window_, message, w, l);
    case WM_DESTROY:
      expandRun_.End();
      pluginsRun_.End();
      menuRun_.End();
      if (font_ != nullptr) DeleteObject(font_);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(window_, message, w, l);
  }
}

HMENU MakeMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kCmdOpen, host::W(host::Say(host::Msg::kPreviewMenuOpen)));
  AppendMenuW(file, MF_STRING, kCmdSaveExpansion, host::W(host::Say(host::Msg::kPreviewMenuSave)));
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kCmdExit, host::W(host::Say(host::Msg::kPreviewMenuExit)));
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kCmdGuide, host::W(host::Say(host::Msg::kPreviewMenuGuide)));
  AppendMenuW(help, MF_STRING, kCmdAbout, host::W(host::Say(host::Msg::kPreviewMenuAbout)));
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file),
              host::W(host::Say(host::Msg::kPreviewMenuFile)));
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help),
              host::W(host::Say(host::Msg::kPreviewMenuHelp)));
  return bar;
}

HWND g_window = nullptr;
HACCEL g_keys = nullptr;

}  // namespace

bool CreatePreviewWindow(HINSTANCE instance, const StartSettings& settings, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PreviewWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass)) return false;

  // The window lives as long as the program.
  auto* window = new PreviewWindow(instance, settings);
  const UINT dpi = DpiOf(nullptr);
  // A size that shows every part at ease, within the screen's work area.
  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width =
      std::min(MulDiv(1000, static_cast<int>(dpi), 96), static_cast<int>(work.right - work.left));
  const int height =
      std::min(MulDiv(720, static_cast<int>(dpi), 96), static_cast<int>(work.bottom - work.top));
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  g_window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass,
                             host::W(host::Say(host::Msg::kPreviewTitle)), style, CW_USEDEFAULT,
                             CW_USEDEFAULT, width, height, nullptr, MakeMenu(), instance, window);
  if (g_window == nullptr) return false;
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', kCmdOpen},
      {FVIRTKEY | FCONTROL, 'S', kCmdSaveExpansion},
      {FVIRTKEY, VK_F1, kCmdGuide},
  };
  g_keys = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  ShowWindow(g_window, show);
  UpdateWindow(g_window);
  return true;
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (g_keys != nullptr && TranslateAcceleratorW(g_window, g_keys, &message)) continue;
    if (IsDialogMessageW(g_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace vxq::preview
