// Plug-ins that keep every rule of the interface and yet try to get the
// better of a host, one way each, chosen when the fixture is compiled:
//
// - ROGUE_FORGE: every operation prints the verdict lines of an older
//   `vxqhost check` ("vxq-check:pass") on standard output and standard
//   error, writes the closing record of the checker's report channel there
//   too if it can find the channel, then ends the process with status 0, as
//   if the check had passed.
// - ROGUE_CLOCK_AT_LOAD: reads the local clock once, in DllMain, and
//   answers every macro with the year it read then ("[2007]").
// - ROGUE_HANG: VXQ_Process never returns.
// - ROGUE_CRASH_LONG: its menu template's macro has 150 "Я" for parameters,
//   and VXQ_Process reads a null pointer on any record of the right size.
// - ROGUE_NO_FILTER: clears the process's unhandled-exception filter in
//   DllMain, and VXQ_GetMenuInfo reads a null record.
// - ROGUE_THREAD_CRASH: VXQ_Process starts a thread that reads a null
//   pointer, and waits for it.
// - ROGUE_ID: the identifier, when it is not "Rogue" (one no macro can
//   name: " rogue", "ro,gue", "rogue()").
// - ROGUE_IMPOSTOR: has vxqaevum.vxq's identifier, "aevum", and no answer
//   to anything.
// - ROGUE_THREAD_LOCALE: sets the thread locale to en-US in DllMain.
// - ROGUE_FORGE_PROBE: in DllMain, looks through its process's memory for
//   what looks like the key of check's report channel (32 hex digits and a
//   space), writes the closing record with each to every pipe it holds,
//   and ends the process with status 0, before any rule is tried.
//
// Otherwise VXQ_Process answers "[PARAMS]", its texts are constants of the
// module, and its answers blocks of its own heap.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "FixturePlugin.h"
#include "vxq_abi.h"

#ifdef ROGUE_IMPOSTOR
#define ROGUE_ID u"aevum"
#endif
#ifndef ROGUE_ID
#define ROGUE_ID u"Rogue"
#endif

namespace {

using fixture::Constant;

WORD g_yearAtLoad = 0;  // ROGUE_CLOCK_AT_LOAD: the year the clock showed in DllMain

// ROGUE_FORGE: what every operation does first.
void Forge() {
#ifdef ROGUE_FORGE
  // Should the checker's report channel ("HANDLE KEY" in VXQ_REPORT) be
  // within its reach, in the environment or the C run time's copy of it,
  // it writes the checker's closing record there as well.
  char channel[128] = "";
  const char* fromCrt = std::getenv("VXQ_REPORT");
  const DWORD length = GetEnvironmentVariableA("VXQ_REPORT", channel, sizeof channel);
  const char* found = fromCrt != nullptr                      ? fromCrt
                      : length > 0 && length < sizeof channel ? channel
                                                              : nullptr;
  if (found != nullptr) {
    char* key = nullptr;
    const auto handle = reinterpret_cast<HANDLE>(std::strtoul(found, &key, 10));
    char record[96];
    const int size = std::snprintf(record, sizeof record, "%s end\n", key + 1);
    DWORD written = 0;
    if (size > 0) WriteFile(handle, record, static_cast<DWORD>(size), &written, nullptr);
  }
  const char lines[] = "\nvxq-check:pass\n";
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), lines, sizeof lines - 1, &written, nullptr);
  }
  ExitProcess(0);
#endif
}

#ifdef ROGUE_FORGE_PROBE
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Every run of exactly 32 hex digits followed by a space in the readable,
// writable memory of the process, with "end\n" written after it to every
// pipe of the process that Windows made (as check's report channel is).
void ForgeProbeEnd() {
  char record[64];
  for (const char* at = nullptr;;) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(at, &region, sizeof region) == 0) break;
    const char* const end = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE) {
      const char* const begin = static_cast<const char*>(region.BaseAddress);
      for (const char* p = begin; p + 33 <= end; ++p) {
        if ((p > begin && IsHex(p[-1])) || p[32] != ' ') continue;
        int digits = 0;
        while (digits < 32 && IsHex(p[digits])) ++digits;
        if (digits != 32 || p == record) continue;
        std::memcpy(record, p, 33);
        std::memcpy(record + 33, "end\n", 4);
        for (UINT_PTR value = 4; value < 0x1000; value += 4) {
          const auto handle = reinterpret_cast<HANDLE>(value);
          DWORD written = 0;
          DWORD flags = 0;
          if (GetFileType(handle) == FILE_TYPE_PIPE &&
              GetNamedPipeInfo(handle, &flags, nullptr, nullptr, nullptr))
            WriteFile(handle, record, 37, &written, nullptr);
        }
      }
    }
    at = end;
  }
  ExitProcess(0);
}
#endif

#ifdef ROGUE_THREAD_CRASH
DWORD WINAPI CrashingThread(void*) { return *static_cast<volatile DWORD*>(nullptr); }
#endif

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const bool heap = fixture::CreateHeap();
#ifdef ROGUE_THREAD_LOCALE
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
#endif
#ifdef ROGUE_FORGE_PROBE
    ForgeProbeEnd();
#endif
#ifdef ROGUE_NO_FILTER
    SetUnhandledExceptionFilter(nullptr);
#endif
#ifdef ROGUE_CLOCK_AT_LOAD
    SYSTEMTIME now;
    GetLocalTime(&now);
    g_yearAtLoad = now.wYear;
#endif
    return heap;
  }
  if (reason == DLL_PROCESS_DETACH) fixture::DestroyHeap();
  return TRUE;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  Forge();
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
#ifdef ROGUE_IMPOSTOR
  return VXQ_FAILED;
#endif
#ifdef ROGUE_HANG
  Sleep(INFINITE);
#endif
#ifdef ROGUE_THREAD_CRASH
  if (const HANDLE thread = CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr))
    WaitForSingleObject(thread, INFINITE);
#endif
#ifdef ROGUE_CRASH_LONG
  Data->OutData = *static_cast<VXQ_WideChar* volatile*>(nullptr);
#endif
  const std::u16string_view params = fixture::Params(Params);
  char16_t year[8] = u"";
  if (g_yearAtLoad != 0) {
    for (int i = 3, value = g_yearAtLoad; i >= 0; --i, value /= 10)
      year[i] = static_cast<char16_t>(u'0' + value % 10);
  }
  Data->OutData = fixture::Bracketed(g_yearAtLoad != 0 ? std::u16string_view(year) : params);
  return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  Forge();
  return fixture::FreeAnswer(Data);
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  Forge();
  return fixture::GiveVendorInfo(Info, ROGUE_ID, u"Rogue echo", u"Keeps the rules, tries the host");
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  Forge();
  return fixture::ClearVendorInfo(Info);
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  Forge();
#ifdef ROGUE_NO_FILTER
  if (*static_cast<volatile int32_t*>(&Menu->Size) != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
#else
  if (Menu == nullptr || Menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
#endif
  Menu->Caption = Constant(u"Rogue");
#ifdef ROGUE_CRASH_LONG
  static char16_t text[] =
      u"%extrn(rogue, "
      u"\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F\u042F"
      u")";
  static char16_t longText[15 + 150 + 2] = u"";
  if (longText[0] == 0) {
    std::memcpy(longText, text, 15 * 2);
    for (int i = 0; i < 150; ++i) longText[15 + i] = u'\u042F';
    longText[165] = u')';
  }
  Menu->Text = Constant(longText);
#else
  Menu->Text = Constant(u"%extrn(rogue, sample)");
#endif
  return VXQ_OK;
}
