#include "vxqhost/win32/io/TemplateInput_win32.h"

#include <windows.h>

#include <string>

#include "host/core/Messages.h"
#include "host/core/PathText.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/Wide_win32.h"
#include "vxqhost/win32/io/Console_win32.h"
#include "vxqhost/win32/io/Diagnostics_win32.h"

namespace vxq::host {

namespace {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine the files are opened by its server, a process of its own, so
// that the names of this process's descriptors name the server's: standard
// input by its Linux names is standard input, the other descriptors cannot
// be reached by name at all (DescriptorNamed).
}  // namespace

bool OpenTemplate(const std::u16string& path, TemplateInput& input, std::u16string& error) {
  if (UnderWine()) {
    const Descriptor named = DescriptorNamed(path);
    if (named == Descriptor::kStandardInput) return OpenStandardInput(input, error);
    if (named == Descriptor::kOther) {
      error = Say(Msg::kDescriptorByName, {path});
      return false;
    }
  }
  const std::u16string system = SystemPath(path);
  if (KindOf(system) == PathKind::kFolder) {
    error = Say(Msg::kTemplateIsFolder, {path});
    return false;
  }
  // Shared for reading, writing and deleting: a file another program has
  // open, even for writing, is still read.
  input.file.reset(
      CreateFileW(W(system), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!input.file) {
    error = Say(Msg::kCannotOpenWhy, {path, SystemError(GetLastError())});
    return false;
  }
  input.handle = input.file.get();
  input.console = false;
  return true;
}

bool OpenStandardInput(TemplateInput& input, std::u16string& error) {
  input.handle = GetStdHandle(STD_INPUT_HANDLE);
  if (input.handle == nullptr || input.handle == INVALID_HANDLE_VALUE) {
    error = Say(Msg::kNoStandardInput);
    return false;
  }
  input.console = IsConsole(input.handle);
  return true;
}

std::optional<CodePageTable> SystemCodePage(unsigned codePage) {
  const UINT page = codePage == 0 ? GetACP() : codePage;
  CPINFOEXW info{};
  if (!GetCPInfoExW(page, 0, &info) || info.MaxCharSize > 2) return std::nullopt;
  auto character = [page](const char* bytes, int size) {
    wchar_t unit = 0;
    return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, size, &unit, 1) == 1
               ? static_cast<char16_t>(unit)
               : CodePageTable::kNoCharacter;
  };
  CodePageTable table;
  table.number = page;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char alone = static_cast<char>(byte);
    table.bytes[byte] = character(&alone, 1);
  }
  // LeadByte holds ranges, pairs of first and last, up to a pair of zeros.
  for (std::size_t range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2) {
    if (table.pairs.empty()) table.pairs.assign(65536, CodePageTable::kNoCharacter);
    for (unsigned lead = info.LeadByte[range]; lead <= info.LeadByte[range + 1]; ++lead) {
      table.bytes[lead] = CodePageTable::kLead;
      for (unsigned next = 0; next < 256; ++next) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(next)};
        table.pairs[lead * 256 + next] = character(pair, 2);
      }
    }
  }
  if (!KeepsAscii(table)) return std::nullopt;
  return table;
}

bool ReadPiece(TemplateInput& input, std::string& bytes, bool& end, std::u16string& error) {
  bytes.clear();
  end = false;
  if (input.ended) {
    end = true;
    return true;
  }
  if (input.console) {
    // Typed text arrives as UTF-16 already, handed on as its bytes; Ctrl+Z
    // ends it, as in "copy con".
    char16_t buffer[4096];
    DWORD read = 0;
    if (!ReadConsoleW(input.handle, buffer, 4096, &read, nullptr)) {
      error = Say(Msg::kCannotBeRead, {SystemError(GetLastError())});
      return false;
    }
    std::u16string_view piece(buffer, read);
    const std::size_t stop = piece.find(u'\x1A');
    if (read == 0 || stop != std::u16string_view::npos) input.ended = end = true;
    piece = piece.substr(0, stop);
    bytes.assign(reinterpret_cast<const char*>(piece.data()), piece.size() * sizeof(char16_t));
    return true;
  }
  bytes.resize(65536);
  DWORD read = 0;
  if (!ReadFile(input.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    const DWORD code = GetLastError();
    bytes.clear();
    if (code == ERROR_BROKEN_PIPE) {  // the writer is done
      input.ended = end = true;
      return true;
    }
    error = Say(Msg::kCannotBeRead, {SystemError(code)});
    return false;
  }
  bytes.resize(read);
  if (read == 0) input.ended = end = true;
  return true;
}

}  // namespace vxq::host
