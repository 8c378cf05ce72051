#include "host/win32/WideTextReader_win32.h"

#include <windows.h>

#include <optional>

#include "host/core/Messages.h"
#include "host/core/Utf8.h"

// How a text is read without trusting it, and without asking the system
// about every answer (VirtualQuery, two system calls under Wine, cost as
// much as a macro's whole call):
//
// A page is readable as a whole or not at all, so the reader tries one unit
// of each page the text touches, through ReadUnitOrFault below, and reads
// the rest of the page plainly. ReadUnitOrFault is one instruction that may
// fault; a vectored handler, put first in the chain for the length of the
// read (so that no handler a plug-in added sees the fault before it), turns
// a fault of that one instruction into kFaulted and lets the program go on
// after it. What it takes as a fault: an access violation (memory never
// reserved, reserved but not committed, released, decommitted, no-access),
// an in-page error (a mapped file that cannot be read), and a guard page,
// whose guard the system lifts on the touch and the reader puts back, so
// that the plug-in's page is left as it was. A process whose debugger takes
// those faults (LeaveReadFaultsToDebugger) adds no handler: the debugger
// hears of a fault first, before every vectored handler, and sends the
// program on in the same way. The host's own stack below its
// committed part is not read at all: there the system takes a touch of the
// stack's guard page for its growth (Wine: for its overflow), not a fault.
// Each way of failing is one the system's answer to VirtualQuery gave too.

namespace {

// The values ReadUnitOrFault answers for a unit it could not read, more
// than any 16-bit unit: memory that cannot be read, and a guard page.
constexpr DWORD kFaulted = 0xFFFFFFFF;
constexpr DWORD kGuarded = 0xFFFFFFFE;

}  // namespace

// DWORD ReadUnitOrFault(const void* at): the 16-bit unit at `at`, or
// kFaulted or kGuarded. ReadUnitAt is the one instruction that reads;
// ReadUnitFaulted and ReadUnitGuarded are where the handler sends the
// program when it faults. (cdecl: the argument on the stack, the result in
// eax.)
extern "C" DWORD vxq_ReadUnitOrFault(const void* at);
extern "C" const char vxq_ReadUnitAt[];
extern "C" const char vxq_ReadUnitFaulted[];
extern "C" const char vxq_ReadUnitGuarded[];
#if !defined(__i386__)
#error "ReadUnitOrFault is written for 32-bit x86"
#endif
asm(R"(
    .text
    .p2align 4
    .globl _vxq_ReadUnitOrFault
    .globl _vxq_ReadUnitAt
    .globl _vxq_ReadUnitFaulted
    .globl _vxq_ReadUnitGuarded
_vxq_ReadUnitOrFault:
    movl 4(%esp), %ecx
_vxq_ReadUnitAt:
    movzwl (%ecx), %eax
    ret
_vxq_ReadUnitFaulted:
    movl $0xFFFFFFFF, %eax
    ret
_vxq_ReadUnitGuarded:
    movl $0xFFFFFFFE, %eax
    ret
)");

namespace vxq::host {
namespace {

// Whether this process's debugger takes the reader's faults.
bool g_debuggerTakesFaults = false;

// Puts the guard back on the page of `at` that a touch lifted it from.
void RestoreGuard(const void* at) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(at, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT)
    return;
  DWORD old = 0;
  VirtualProtect(const_cast<void*>(at), 1, region.Protect | PAGE_GUARD, &old);
}

LONG CALLBACK OnReadFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if (record.ExceptionAddress != static_cast<const void*>(vxq_ReadUnitAt))
    return EXCEPTION_CONTINUE_SEARCH;
  const char* next = nullptr;
  switch (record.ExceptionCode) {
    case EXCEPTION_GUARD_PAGE: next = vxq_ReadUnitGuarded; break;
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR: next = vxq_ReadUnitFaulted; break;
    default: return EXCEPTION_CONTINUE_SEARCH;
  }
  info->ContextRecord->Eip = reinterpret_cast<DWORD>(next);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// OnReadFault, first among the vectored handlers while it lives.
class FaultsTaken {
 public:
  FaultsTaken() : handler_(AddVectoredExceptionHandler(1, OnReadFault)) {}
  ~FaultsTaken() {
    if (handler_ != nullptr) RemoveVectoredExceptionHandler(handler_);
  }
  FaultsTaken(const FaultsTaken&) = delete;
  FaultsTaken& operator=(const FaultsTaken&) = delete;
  bool ok() const { return handler_ != nullptr; }

 private:
  void* handler_;
};

std::size_t PageSize() {
  static const std::size_t size = [] {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return static_cast<std::size_t>(system.dwPageSize);
  }();
  return size;
}

// Whether `at` lies in this thread's stack below its committed part: from
// its reservation's start up to StackLimit.
bool BelowStackInUse(const BYTE* at) {
  // NT_TIB's Self (fs:0x18), read without NtCurrentTeb(), whose
  // __readfsdword GCC 12 takes for an access out of bounds.
  const NT_TIB* tib;
  asm("movl %%fs:0x18, %0" : "=r"(tib));
  const auto* limit = static_cast<const BYTE*>(tib->StackLimit);
  if (at >= limit) return false;
  // The reservation's start stays while the thread lives: asked once a
  // thread, and only for a text that lies below its committed part.
  thread_local const BYTE* reservation = nullptr;
  if (reservation == nullptr) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(limit, &region, sizeof region) != sizeof region) return true;
    reservation = static_cast<const BYTE*>(region.AllocationBase);
  }
  return at >= reservation;
}

}  // namespace

ReadFaultPlaces ReadFaultPlacesHere() {
  return {vxq_ReadUnitAt, vxq_ReadUnitFaulted, vxq_ReadUnitGuarded};
}

void LeaveReadFaultsToDebugger() { g_debuggerTakesFaults = true; }

bool ReadWideText(const VXQ_WideChar* text, std::u16string& out, std::u16string& fault) {
  out.clear();
  if (text == nullptr) {
    fault = Say(Msg::kNullPointer);
    return false;
  }
  if (reinterpret_cast<UINT_PTR>(text) % 2 != 0) {
    fault = Say(Msg::kOddAddress);
    return false;
  }
  // Pages are even in size, so a unit at an even address never straddles
  // two of them. The text is taken into `out` a page at a time, once its
  // NUL is found or the next page cannot be read.
  // (IsDebuggerPresent is asked for every text: should the process lose
  // its debugger, or a plug-in clear the flag that says it has one, the
  // reader's own handler is there again.)
  std::optional<FaultsTaken> faults;
  if (!g_debuggerTakesFaults || !IsDebuggerPresent()) faults.emplace();
  const auto* from = reinterpret_cast<const char16_t*>(text);
  std::size_t units = 0;  // read so far
  for (;;) {
    const auto* at = reinterpret_cast<const BYTE*>(from + units);
    bool readable = (!faults || faults->ok()) && !BelowStackInUse(at);
    if (readable) {
      const DWORD unit = vxq_ReadUnitOrFault(at);
      if (unit == kGuarded) RestoreGuard(at);
      readable = unit != kFaulted && unit != kGuarded;
    }
    if (!readable) {
      fault = units == 0 ? Say(Msg::kUnreadableMemory)
                         : Say(Msg::kNoNulBefore, {Ascii(std::to_string(units))});
      return false;
    }
    const std::size_t page = PageSize();
    const std::size_t onPage = (page - reinterpret_cast<UINT_PTR>(at) % page) / 2;
    const std::size_t start = units;
    for (std::size_t i = 0; i < onPage; ++i, ++units) {
      VXQ_WideChar unit;
      CopyMemory(&unit, from + units, sizeof unit);
      if (unit == 0) {
        out.append(from + start, units - start);
        return true;
      }
      if (units == kLongestWideText) {  // no NUL after the longest text
        fault = Say(Msg::kLongerThanTaken, {Ascii(std::to_string(kLongestWideText))});
        return false;
      }
    }
    out.append(from + start, units - start);
  }
}

}  // namespace vxq::host
