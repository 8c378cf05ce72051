// The names a program outside vxqpreview.exe finds its window and controls
// by: the class of the top-level window, the identifiers of its controls
// (each a direct child of that window) and of its menu commands. Portable
// (no <windows.h>), so that a test driver includes it as it is.
#pragma once

namespace vxq::preview {

// The class of the top-level window (FindWindowW, EnumWindows).
inline constexpr wchar_t kWindowClass[] = L"VxqPreviewWindow";

// The controls, in Tab order. What each is and what it holds:
enum ControlId : int {
  kIdTemplate = 1001,      // EDIT, multi-line, editable: the template
  kIdExpansion = 1002,     // EDIT, multi-line, read-only: what it expands to
  kIdCopy = 1003,          // BUTTON: copies the expansion to the clipboard
  kIdFindings = 1004,      // SysListView32, report: line, column, what
  kIdPlugins = 1005,       // SysListView32, report: file, identifier, name, version
  kIdFolder = 1006,        // EDIT, read-only: the plug-ins' folder
  kIdFolderChoose = 1007,  // BUTTON: the standard folder dialog
  kIdMomentNow = 1008,     // BUTTON, auto check box: checked = the clock
  kIdMoment = 1009,        // SysDateTimePick32 "dd.MM.yyyy HH:mm" (--at)
  kIdLocale = 1010,        // COMBOBOX, drop-down list: the locale (--locale)
  kIdDateForm = 1011,      // STATIC: the short date form in force, in words
  kIdStatus = 1012,        // STATIC: what the window does now
};

// The labels of the parts (STATIC, each with the access key of the control
// after it).
enum LabelId : int {
  kIdTemplateLabel = 1100,
  kIdExpansionLabel = 1101,
  kIdFindingsLabel = 1102,
  kIdPluginsLabel = 1103,
  kIdFolderLabel = 1104,
  kIdMomentLabel = 1105,
  kIdLocaleLabel = 1106,
};

// The menu's commands (WM_COMMAND), and the keys that give them.
enum CommandId : int {
  kCmdOpen = 2001,           // File > Open..., Ctrl+O
  kCmdSaveExpansion = 2002,  // File > Save the expansion..., Ctrl+S
  kCmdExit = 2003,           // File > Exit
  kCmdGuide = 2004,          // Help > The guide, F1
  kCmdAbout = 2005,          // Help > About
};

}  // namespace vxq::preview
