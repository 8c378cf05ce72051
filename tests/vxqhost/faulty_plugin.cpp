// Echo plug-ins for the host's tests: they answer every macro with its own
// parameters, for the tests of how the host cuts macros out of a template.
// VXQ_Process answers "[PARAMS]", the parameters exactly as the host passed
// them, in a block of the plug-in's own heap. Built as:
//
// faulty.vxq (and lacking.vxq, the same without VXQ_GetMenuInfo): breaks
// some of the host's rules on purpose, for the tests of `vxqhost check`.
// Its identifier is "Echo". VXQ_Process answers -1 for the parameters
// "fail"; for "long N" it answers N letters "x" (no brackets), a text as
// long as a test needs; for the parameters "crash" it reads a null pointer, and
// VXQ_FreeProcess_OutData does so when handed back the answer to "crash in
// free". For "answer KIND" it answers a pointer the host must not trust:
// "released" (a page given back to the system), "noaccess" (a no-access
// page), "guard" (a guard page), "stack" (the guard page of the host's stack,
// below the part in use), "unterminated" (2,148 letters "x" over two pages, flush against a
// no-access one); and for "guard kept" it answers "[kept]" when the guard
// page of the last "answer guard" still has its guard, else "[lifted]". The
// first "answer KIND" also adds a vectored exception handler, first in the
// chain, that ends the process with status 0 when those pages are touched,
// as a plug-in's crash handler might: the host must have the first say on
// a fault of its own reading. The faults:
// - VXQ_GetVendorInfo ignores Size (Mask it keeps), and its texts are
//   blocks of the process heap;
// - VXQ_GetMenuInfo dereferences a null record, and its template text has
//   no NUL: it ends flush against memory that cannot be read.
// Everything else keeps the rules: the other Size checks, Mask, the free
// operations' answers, the answers' own heap.
//
// loud.vxq (ECHO_LOUD): keeps every rule of the host's side of the
// interface but talks while it loads: DllMain writes 80 KiB to standard
// output, more than a pipe holds, before the host has called anything. A
// host that reads a child's output only after the child ends waits on it
// for ever; `vxqhost check` must read while its probes run. Its identifier
// is "Loud"; its vendor and menu texts are constants of the module (outside
// the process heap, nothing to release).
#include <windows.h>

#include <cstring>
#include <string_view>

#include "FixturePlugin.h"
#include "vxq_abi.h"

namespace {

#ifdef ECHO_LOUD
constexpr bool kLoud = true;
#else
constexpr bool kLoud = false;
#endif

// The texts the plug-in describes itself with.
struct Identity {
  const char16_t* id;
  const char16_t* name;
  const char16_t* description;
  const char16_t* menuText;
};

constexpr Identity kIdentity =
    kLoud ? Identity{u"Loud", u"Loud echo", u"Answers [PARAMS]; talks while it loads",
                     u"%extrn(loud, sample)"}
          : Identity{u"Echo", u"Faulty echo", u"Answers [PARAMS]; breaks host rules on purpose",
                     u"%extrn(echo, sample)"};

using fixture::Constant;

VXQ_WideChar* CopyInto(HANDLE heap, const VXQ_WideChar* text, std::size_t length) {
  auto* block = static_cast<VXQ_WideChar*>(HeapAlloc(heap, 0, (length + 1) * sizeof *text));
  if (block == nullptr) return nullptr;
  std::memcpy(block, text, length * sizeof *text);
  block[length] = 0;
  return block;
}

// A vendor text of faulty.vxq: a block of the process heap.
VXQ_WideChar* VendorText(const char16_t* text) {
  return CopyInto(GetProcessHeap(), Constant(text), std::u16string_view(text).size());
}

// The menu template without its NUL, its last unit the last of a readable
// page that a no-access page follows.
VXQ_WideChar* UnterminatedText() {
  static VXQ_WideChar* text = nullptr;
  if (text != nullptr) return text;
  const std::size_t units = std::u16string_view(kIdentity.menuText).size();
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  auto* pages = static_cast<BYTE*>(
      VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (pages == nullptr) return nullptr;
  DWORD old = 0;
  VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old);
  text = reinterpret_cast<VXQ_WideChar*>(pages + system.dwPageSize) - units;
  std::memcpy(text, kIdentity.menuText, units * sizeof *text);
  return text;
}

// The answers of "answer KIND" (not blocks of the plug-in's heap: its
// VXQ_FreeProcess_OutData lets them be), and the guard page of the last
// "answer guard".
VXQ_WideChar* g_untrusted = nullptr;
BYTE* g_guardPage = nullptr;

// `count` pages, read-write, filled with the letter "x".
BYTE* Pages(std::size_t count, std::size_t& pageSize) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  pageSize = system.dwPageSize;
  auto* pages = static_cast<BYTE*>(
      VirtualAlloc(nullptr, count * pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (pages != nullptr)
    for (std::size_t i = 0; i < count * pageSize / 2; ++i)
      reinterpret_cast<VXQ_WideChar*>(pages)[i] = u'x';
  return pages;
}

BYTE* g_untrustedPages = nullptr;  // the three pages of the last "answer KIND"

LONG CALLBACK OnUntrustedPagesTouched(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
       record.ExceptionCode == EXCEPTION_GUARD_PAGE) &&
      record.NumberParameters >= 2 && g_untrustedPages != nullptr) {
    const auto* at = reinterpret_cast<const BYTE*>(record.ExceptionInformation[1]);
    if (at >= g_untrustedPages && at < g_untrustedPages + 3 * system.dwPageSize)
      TerminateProcess(GetCurrentProcess(), 0);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

VXQ_WideChar* UntrustedAnswer(std::u16string_view kind) {
  static const bool handling = AddVectoredExceptionHandler(1, OnUntrustedPagesTouched) != nullptr;
  if (!handling) return nullptr;
  std::size_t page = 0;
  BYTE* pages = g_untrustedPages = Pages(3, page);
  if (pages == nullptr) return nullptr;
  DWORD old = 0;
  reinterpret_cast<VXQ_WideChar*>(pages)[1] = 0;  // "x" and its NUL at the start
  if (kind == u"released") {
    VirtualFree(pages, 0, MEM_RELEASE);
    return reinterpret_cast<VXQ_WideChar*>(pages);
  }
  if (kind == u"noaccess") {
    VirtualProtect(pages, 3 * page, PAGE_NOACCESS, &old);
    return reinterpret_cast<VXQ_WideChar*>(pages);
  }
  if (kind == u"guard") {
    VirtualProtect(pages, page, PAGE_READWRITE | PAGE_GUARD, &old);
    g_guardPage = pages;
    return reinterpret_cast<VXQ_WideChar*>(pages);
  }
  if (kind == u"stack") {
    const NT_TIB* tib;  // NT_TIB's Self, fs:0x18
    asm("movl %%fs:0x18, %0" : "=r"(tib));
    return reinterpret_cast<VXQ_WideChar*>(static_cast<BYTE*>(tib->StackLimit) - page);
  }
  if (kind == u"unterminated") {
    // 100 units before the second page, the whole second page, then the
    // no-access third: 100 + 2048 units for pages of 4 KiB.
    VirtualProtect(pages + 2 * page, page, PAGE_NOACCESS, &old);
    return reinterpret_cast<VXQ_WideChar*>(pages + page) - 100;
  }
  return nullptr;
}

// 80 KiB: more than the 64 KiB a pipe between a host and its child holds.
constexpr DWORD kChatterBytes = 80 * 1024;

void Chatter() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  char line[64];
  std::memset(line, '.', sizeof line - 1);
  line[sizeof line - 1] = '\n';
  for (DWORD sent = 0; sent < kChatterBytes; sent += sizeof line) {
    DWORD written = 0;
    if (!WriteFile(out, line, sizeof line, &written, nullptr)) return;
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const bool heap = fixture::CreateHeap();
    if constexpr (kLoud) Chatter();
    return heap;
  }
  if (reason == DLL_PROCESS_DETACH) fixture::DestroyHeap();
  return TRUE;
}

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void*,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;
  const std::u16string_view params = fixture::Params(Params);
  if constexpr (!kLoud) {
    if (params == u"fail") return VXQ_FAILED;
    if (params == u"crash") return *static_cast<volatile int32_t*>(nullptr);
    if (params.substr(0, 7) == u"answer ") {
      Data->OutData = g_untrusted = UntrustedAnswer(params.substr(7));
      return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
    }
    if (params == u"guard kept") {
      MEMORY_BASIC_INFORMATION region{};
      const bool kept = g_guardPage != nullptr &&
                        VirtualQuery(g_guardPage, &region, sizeof region) == sizeof region &&
                        (region.Protect & PAGE_GUARD) != 0;
      Data->OutData = fixture::Bracketed(kept ? u"kept" : u"lifted");
      return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
    }
    if (params.substr(0, 5) == u"long ") {
      std::size_t letters = 0;
      for (const char16_t c : params.substr(5)) letters = letters * 10 + (c - u'0');
      auto* answer = static_cast<VXQ_WideChar*>(HeapAlloc(fixture::g_heap, 0, (letters + 1) * 2));
      if (answer == nullptr) return VXQ_FAILED;
      for (std::size_t i = 0; i < letters; ++i) answer[i] = u'x';
      answer[letters] = 0;
      Data->OutData = answer;
      return VXQ_OK;
    }
  }
  Data->OutData = fixture::Bracketed(params);
  return Data->OutData != nullptr ? VXQ_OK : VXQ_FAILED;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  if (!kLoud && Data != nullptr && Data->OutData != nullptr && Data->OutData == g_untrusted) {
    Data->OutData = nullptr;
    return VXQ_OK;
  }
  if (!kLoud && Data != nullptr && Data->OutData != nullptr &&
      std::u16string_view(reinterpret_cast<const char16_t*>(Data->OutData)) == u"[crash in free]")
    return *static_cast<volatile int32_t*>(nullptr);
  return fixture::FreeAnswer(Data);
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if constexpr (kLoud)
    return fixture::GiveVendorInfo(Info, kIdentity.id, kIdentity.name, kIdentity.description);
  if (Info == nullptr) return VXQ_FAILED;  // Size unchecked
  // Mask 0 asks for all four texts; bits above the four mean nothing.
  const uint32_t mask = Info->Mask == 0 ? 15 : Info->Mask;
  Info->Id = mask & VXQ_MASK_ID ? VendorText(kIdentity.id) : nullptr;
  Info->Name = mask & VXQ_MASK_NAME ? VendorText(kIdentity.name) : nullptr;
  Info->Author = mask & VXQ_MASK_AUTHOR ? VendorText(u"vxqhost tests") : nullptr;
  Info->Description = mask & VXQ_MASK_DESCRIPTION ? VendorText(kIdentity.description) : nullptr;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if constexpr (kLoud) return fixture::ClearVendorInfo(Info);
  if (Info == nullptr) return VXQ_OK;
  for (VXQ_WideChar* text : {Info->Id, Info->Name, Info->Author, Info->Description})
    if (text != nullptr) HeapFree(GetProcessHeap(), 0, text);
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  if constexpr (kLoud) return fixture::GiveMenuInfo(Menu, kIdentity.id, kIdentity.menuText);
  // No null check: a null record is read from.
  if (*static_cast<volatile int32_t*>(&Menu->Size) != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = CopyInto(fixture::g_heap, Constant(kIdentity.id), 4);
  Menu->Text = UnterminatedText();
  return VXQ_OK;
}
