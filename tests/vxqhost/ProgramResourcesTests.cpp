// vxqhost.exe and vxqpreview.exe as Windows sees them: the version record
// Explorer shows on its «Подробно» tab, with the numbers of res/version.h;
// the icon; and the application manifest, without which Windows runs a
// 32-bit program as a legacy one. No manifest chooses an ANSI code page of
// its own (host.codepage checks what a plug-in sees inside the running
// host); the window's asks for the common controls 6 and each monitor's
// DPI.
//
// The program lies beside both in the build folder; it reads the files as
// data files, never running them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "version.h"

namespace {

// A program, and what its resources say that the other's do not.
struct Program {
  const wchar_t* file;
  const wchar_t* internal_name;
  std::vector<const char*> manifest;  // more parts of its manifest
};

const Program kPrograms[] = {
    {L"vxqhost.exe", L"vxqhost", {}},
    {L"vxqpreview.exe",
     L"vxqpreview",
     {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">true/pm</dpiAware>",
      ">PerMonitorV2, PerMonitor</dpiAwareness>"}},
};

std::wstring ProgramPath(const wchar_t* file) {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + file;
}

class HostResources : public testing::TestWithParam<Program> {
 protected:
  std::wstring HostPath() const { return ProgramPath(GetParam().file); }

  void SetUp() override {
    module_ = LoadLibraryExW(HostPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The bytes of resource (type, id), empty when there is none.
  std::string Resource(LPCWSTR type, LPCWSTR id) const {
    const HRSRC found = FindResourceW(module_, id, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

TEST_P(HostResources, VersionRecordHasTheNumbersOfVersionH) {
  const std::wstring path = HostPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version record";
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{VXQ_VERSION_MAJOR << 16 | VXQ_VERSION_MINOR});
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{VXQ_VERSION_PATCH << 16 | VXQ_VERSION_BUILD});
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
  EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});

  const struct {
    const wchar_t* name;
    std::wstring value;
  } strings[] = {
      {L"FileVersion", L"" VXQ_VERSION_STRING},
      {L"ProductVersion", L"" VXQ_PRODUCT_VERSION_STRING},
      {L"OriginalFilename", GetParam().file},
      {L"InternalName", GetParam().internal_name},
  };
  for (const auto& expected : strings) {
    wchar_t* value = nullptr;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904E3\\") + expected.name;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        << "no " << testing::PrintToString(std::wstring(expected.name));
    EXPECT_EQ(std::wstring(value), expected.value);
  }
  // What the program is, in Russian, for Explorer; each says its own.
  wchar_t* description = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041904E3\\FileDescription",
                             reinterpret_cast<void**>(&description), &length));
  const std::wstring said(description);
  EXPECT_NE(said.find_first_of(L"\u0430\u0435\u043e"), std::wstring::npos) << "not Russian";
  static std::vector<std::wstring> seen;
  EXPECT_EQ(std::find(seen.begin(), seen.end(), said), seen.end()) << "the same as another's";
  seen.push_back(said);
}

TEST_P(HostResources, ManifestRunsAsInvokerOnTheSupportedWindowsWithTheSystemsCodePage) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no application manifest";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  for (const char* windows : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",     // 7
                              "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",     // 8
                              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",     // 8.1
                              "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // 10 and 11
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + windows + "\"/>"),
              std::string::npos)
        << windows;
  }
  EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
  for (const char* part : GetParam().manifest)
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_P(HostResources, HasAnIcon) { EXPECT_FALSE(Resource(RT_GROUP_ICON, L"MAINICON").empty()); }

INSTANTIATE_TEST_SUITE_P(Programs, HostResources, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& program) {
                           return std::string(program.param.internal_name,
                                              program.param.internal_name +
                                                  std::wcslen(program.param.internal_name));
                         });

}  // namespace
