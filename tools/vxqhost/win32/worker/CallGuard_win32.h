// Before each call into a plug-in the host names it in a CallGuard: the
// plug-in, the call, the macro. In the worker process the guard records it
// in the state the supervisor reads (WorkerLink_win32.h), which reports
// from it a call that crashes, ends the process or does not return:
//
//     vxqhost: faulty.vxq crashed in VXQ_Process for the macro at <stdin>:2:5 (exception
//     0xC0000005)
//
// Exceptions a plug-in raises and handles itself are its own business: only
// the ones nobody handled count.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "vxqhost/core/CallReport.h"
#include "vxqhost/win32/worker/WorkerLink_win32.h"

namespace vxq::host {

// Writes the texts of `parts` one after the other, then
// " (exception 0xCODE)" and a line end, to `stream`, cut short past 1 KiB.
// For unhandled-exception filters: it neither allocates nor touches a heap.
void WriteCrashLine(HANDLE stream, std::initializer_list<const char*> parts, DWORD code) noexcept;

// Names the call in progress for as long as it lives; the one it replaced
// comes back after it. `call` as PluginCall::call says ("in VXQ_Process",
// "while loading"), `place` the macro's place or empty.
class CallGuard {
 public:
  CallGuard(std::u16string plugin, std::u16string call, std::u16string place = {});
  // The call `call` for the macro `site`, its place said by the site's
  // parts, with texts the caller keeps unchanged for the run
  // (PublishMacroCall), copied nowhere but into the supervisor's block, and
  // only when they are others than the last call's: the calls of every
  // macro are named so, where a copy of each text would cost as much as a
  // call.
  CallGuard(const std::u16string* plugin, MacroCall call, const CallSite* site);
  ~CallGuard();
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
  void Publish() const;

  std::u16string ownPlugin_, ownCall_, ownPlace_;  // the first form's texts
  std::u16string_view plugin_, call_, place_;
  const CallSite* site_ = nullptr;
  MacroCall macroCall_ = MacroCall::kProcess;  // with `site_`
  const CallGuard* outer_;                     // the guard it replaced, or null
};

// The call a guard names around reading a plug-in's vendor texts:
// VXQ_GetVendorInfo or VXQ_FreeVendorInfo.
std::u16string VendorInfoCalls();

}  // namespace vxq::host
