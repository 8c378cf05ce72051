// The five operations a host calls. Each checks its record's Size before
// anything else, touches nothing when handed a null pointer, and reports
// every failure (an unreadable request, a conversion the system refuses, a
// heap without room) as VXQ_FAILED; nothing is shown or logged. The module
// is built without exceptions, so nothing can leave an export but its
// result.
#include <windows.h>

#include "../host_interface/WideText_win32.h"
#include "../host_interface/vxq_abi.h"
#include "../runtime/Clock_win32.h"
#include "../runtime/LocaleSnapshot_win32.h"
#include "../runtime/PluginHeap_win32.h"
#include "Macro.h"
#include "Texts.h"

namespace {

// The code page's lower-casing (the evaluation asks for it only for a
// command with capitals or bytes above 0x7F).
void LowerCaseAnsi(char* text, std::size_t length) noexcept {
  CharLowerBuffA(text, static_cast<DWORD>(length));
}

}  // namespace

extern "C" int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void* /*Reserved*/,
                                        VXQ_ProcessData* Data) noexcept {
  if (Data == nullptr || Data->Size != sizeof(VXQ_ProcessData)) return VXQ_FAILED;

  vxq::HostText params;
  if (!vxq::ReadHostText(Params, params)) return VXQ_FAILED;
  vxq::MacroAnswer answer;
  const bool answered = vxq::EvaluateMacro(params.text, params.length, vxq::LocaleDateSettings(),
                                           vxq::ReadLocalClock(), LowerCaseAnsi, answer);
  vxq::ReleaseHostText(params);
  if (!answered) return VXQ_FAILED;

  VXQ_WideChar* const out = vxq::NewWideText(answer.text, answer.length);
  if (out == nullptr) return VXQ_FAILED;  // OutData stays as the host set it
  Data->OutData = out;
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) noexcept {
  // Only a record VXQ_Process answered gives anything back; a record handed
  // in twice has a null OutData the second time.
  if (Data != nullptr && Data->Size == sizeof(VXQ_ProcessData) &&
      vxq::IsLivePluginBlock(Data->OutData)) {
    vxq::FreePluginBlock(Data->OutData);
    Data->OutData = nullptr;
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) noexcept {
  if (Info == nullptr || Info->Size != sizeof(VXQ_VendorInfo)) return VXQ_FAILED;
  const uint32_t mask = Info->Mask == 0 ? ~0u : Info->Mask;
  Info->Id = vxq::NewWideTextIf(vxq::kVendorId, mask & VXQ_MASK_ID);
  Info->Name = vxq::NewWideTextIf(vxq::kVendorName, mask & VXQ_MASK_NAME);
  Info->Author = vxq::NewWideTextIf(vxq::kVendorAuthor, mask & VXQ_MASK_AUTHOR);
  Info->Description = vxq::NewWideTextIf(vxq::kVendorDescription, mask & VXQ_MASK_DESCRIPTION);
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) noexcept {
  // The fields are left as they are: the record is the host's.
  if (Info != nullptr) {
    vxq::ReleaseWideText(Info->Id);
    vxq::ReleaseWideText(Info->Name);
    vxq::ReleaseWideText(Info->Author);
    vxq::ReleaseWideText(Info->Description);
  }
  return VXQ_OK;
}

extern "C" int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) noexcept {
  if (Menu == nullptr || Menu->Size != sizeof(VXQ_MenuInfo)) return VXQ_FAILED;
  Menu->Caption = vxq::NewWideText(vxq::kMenuCaption);
  Menu->Text = vxq::NewWideText(vxq::kMenuText);
  return VXQ_OK;
}
