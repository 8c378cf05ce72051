// The module's identity as a host and the system see it: the export table
// read from the loaded image, the DLLs it imports, the version record (with
// the numbers of res/version.h) and the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "host/win32/Pe_win32.h"
#include "version.h"

namespace vxqtest {
namespace {

using vxq::host::AtRva;
using vxq::host::NtHeaders;

// Module names compare without regard to case, so import names are raised to capitals first. The
// cast to unsigned char matters because toupper is undefined for negative values, which a plain
// char above 127 can be.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return text;
}

// The fixture loads the module anew for each test and unloads it afterwards, so pointers into the
// image or its resources hold only within one test.
class Module : public testing::Test {
 protected:
  void SetUp() override { plugin_ = LoadTestedPlugin(); }
  void TearDown() override { UnloadTestedPlugin(plugin_); }
  TestedPlugin plugin_;
};

TEST_F(Module, IsA32BitDll) {
  // The headers are read from the mapped module rather than from the file on disk.
  const IMAGE_NT_HEADERS* nt = NtHeaders(plugin_.plugin.module);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(nt->FileHeader.TimeDateStamp, 0u) << "a time stamp makes builds differ";
}

TEST_F(Module, ExportsExactlyFiveNamesWithTheirOrdinals) {
  HMODULE module = plugin_.plugin.module;
  const IMAGE_DATA_DIRECTORY& dir =
      NtHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // Zero here means the image has no export table. The test must stop then, since the address
  // would lead to the start of the image instead of a directory.
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exports = AtRva<const IMAGE_EXPORT_DIRECTORY>(module, dir.VirtualAddress);
  EXPECT_STREQ(AtRva<const char>(module, exports->Name), "vxqaevum.vxq");
  EXPECT_EQ(exports->Base, 1u);
  EXPECT_EQ(exports->NumberOfFunctions, 5u);
  // This stops the test on a mismatch because the loop below trusts the count to walk both tables.
  ASSERT_EQ(exports->NumberOfNames, 5u);

  std::map<std::string, DWORD> byName;
  const auto* names = AtRva<const DWORD>(module, exports->AddressOfNames);
  const auto* ordinals = AtRva<const WORD>(module, exports->AddressOfNameOrdinals);
  // The name table and the ordinal table run in parallel. The second holds indexes counted from
  // zero, so Base is added to get the ordinal: index 1 with Base 1 gives 2 for VXQ_Process.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    byName[AtRva<const char>(module, names[i])] = exports->Base + ordinals[i];
  const std::map<std::string, DWORD> expected{{"VXQ_FreeProcess_OutData", 1},
                                              {"VXQ_Process", 2},
                                              {"VXQ_GetMenuInfo", 3},
                                              {"VXQ_FreeVendorInfo", 4},
                                              {"VXQ_GetVendorInfo", 5}};
  EXPECT_EQ(byName, expected);
  // Resolving by name reaches the same functions as the ordinals do.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(2))),
            reinterpret_cast<void*>(plugin_.plugin.Process));
}

TEST_F(Module, ImportsOnlySystemDlls) {
  HMODULE module = plugin_.plugin.module;
  const IMAGE_DATA_DIRECTORY& dir =
      NtHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> dlls;
  // The descriptor array carries no count; an entry with a zero Name ends it.
  for (const auto* desc = AtRva<const IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress);
       desc->Name; ++desc)
    dlls.push_back(Upper(AtRva<const char>(module, desc->Name)));
  // Sorting makes the order of the import table irrelevant. Duplicates stay in the list, so a DLL
  // with two descriptors would fail the comparison.
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL"}));
}

// Reads one text from the string table 041904E3, which is language 0x0419 followed by code page
// 0x04E3, or 1251. An absent field and an empty one both return an empty text; only `found` tells
// them apart.
std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* field, bool* found) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\041904E3\\") + field;
  void* value = nullptr;
  UINT length = 0;
  *found = VerQueryValueW(info.data(), path.c_str(), &value, &length) != 0;
  if (!*found || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_F(Module, VersionRecordInRussian) {
  const std::wstring path = PluginPath();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  // A size of zero means that no version record could be read, and there would be nothing to
  // query.
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The query returns a pointer into `info` and copies nothing, so the buffer must outlive `fixed`
  // and `translation`.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The major number fills the high word and the minor the low one, so 1.2 would be 0x00010002.
  // The next check packs patch and build the same way.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{VXQ_VERSION_MAJOR << 16 | VXQ_VERSION_MINOR});
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{VXQ_VERSION_PATCH << 16 | VXQ_VERSION_BUILD});
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // Four bytes are exactly one pair of WORDs, language and code page. A record listing a second
  // translation would give 8.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);

  // The empty wide literal in front joins with the narrow version macro, and the whole literal
  // becomes wide.
  const std::map<std::wstring, std::wstring> exact{
      {L"FileVersion", L"" VXQ_VERSION_STRING}, {L"ProductVersion", L"" VXQ_PRODUCT_VERSION_STRING},
      {L"ProductName", L"VXQ Aevum"},           {L"InternalName", L"vxqaevum"},
      {L"OriginalFilename", L"vxqaevum.vxq"},   {L"LegalTrademarks", L""}};
  for (const auto& [field, value] : exact) {
    bool found = false;
    EXPECT_EQ(VersionString(info, field.c_str(), &found), value) << field.c_str();
    // Needed besides the comparison: LegalTrademarks is expected empty, and a missing field would
    // compare equal to that.
    EXPECT_TRUE(found) << field.c_str();
  }
  for (const wchar_t* field :
       {L"FileDescription", L"CompanyName", L"LegalCopyright", L"Comments"}) {
    bool found = false;
    const std::wstring value = VersionString(info, field, &found);
    EXPECT_TRUE(found && !value.empty()) << field;
    // Our own words, in Russian: some Cyrillic in each.
    EXPECT_TRUE(std::any_of(value.begin(), value.end(), [](wchar_t c) {
      return c >= 0x0400 && c <= 0x04FF;
    })) << field;
  }
  bool found = false;
  // With a start position of 0, rfind can match only at the beginning, so 0 means the text starts
  // with the name and anything else gives npos.
  EXPECT_EQ(VersionString(info, L"FileDescription", &found).rfind(L"VXQ Aevum", 0), 0u)
      << "the description opens with the product name";
}

#pragma pack(push, 2)
// These structures are laid over raw resource bytes, so their packing must match the resource
// format. With 2-byte packing an entry takes 14 bytes and the first begins at offset 6, right
// after the three WORDs; default alignment would pad these to 16 and 8.
struct GroupIconEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
struct GroupIconDir {
  WORD reserved, type, count;
  // Declared with one element, which is all the test reads once it has asserted that count is 1.
  GroupIconEntry entries[1];
};
#pragma pack(pop)

// The last parameter carries the address of the caller's int counter. Returning TRUE keeps the
// enumeration going; FALSE would end it after the first name and hide a second group.
BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_F(Module, OneRussianIcon32x32With16Colours) {
  HMODULE module = plugin_.plugin.module;
  int groups = 0;
  EnumResourceNamesW(module, RT_GROUP_ICON, CountName, reinterpret_cast<LONG_PTR>(&groups));
  EXPECT_EQ(groups, 1);

  // The language is part of the lookup: LANG_RUSSIAN with SUBLANG_DEFAULT makes 0x0419, the same
  // language as in the version record.
  HRSRC group = FindResourceExW(module, RT_GROUP_ICON, L"MAINICON",
                                MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
  ASSERT_NE(group, nullptr);
  // The locked pointer refers to the module's own image, so it needs no release but is valid only
  // while the module is loaded.
  const auto* dir = static_cast<const GroupIconDir*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->type, 1);
  ASSERT_EQ(dir->count, 1);
  const GroupIconEntry& entry = dir->entries[0];
  EXPECT_EQ(entry.width, 32);
  EXPECT_EQ(entry.height, 32);
  EXPECT_EQ(entry.colorCount, 16);
  EXPECT_EQ(entry.bitCount, 4);

  // The group holds only a description. Its id names the separate RT_ICON resource with the
  // pixels, whose header and size must agree with the entry.
  HRSRC image = FindResourceExW(module, RT_ICON, MAKEINTRESOURCEW(entry.id),
                                MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
  ASSERT_NE(image, nullptr);
  const auto* bitmap =
      static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)));
  EXPECT_EQ(bitmap->biWidth, 32);
  EXPECT_EQ(bitmap->biHeight, 64);  // the image and its mask
  EXPECT_EQ(bitmap->biBitCount, 4);
  EXPECT_EQ(SizeofResource(module, image), entry.bytesInRes);
}

}  // namespace
}  // namespace vxqtest
