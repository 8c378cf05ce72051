// The rules of `vxqhost check` and the calls that try them. Each rule's
// code runs in a probe of its own (Probe_win32.h), with the plug-in
// freshly loaded, and reports every fault it finds; before each call into
// the plug-in it notes the call, so that a crash is reported as that call's
// fault.
#include "vxqhost/win32/commands/CheckRules_win32.h"
#include "host/core/Messages.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "host/core/AsciiCase.h"
#include "host/core/Template.h"
#include "host/core/Utf8.h"
#include "host/win32/Heap_win32.h"
#include "host/win32/Paths_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "vxqhost/win32/commands/PluginSet_win32.h"

namespace vxq::host {

namespace {

// The probe's notes are UTF-8 (see Probe_win32.h); the messages UTF-16.
std::u16string Utf16(const std::string& utf8) {
  std::u16string text;
  std::size_t bad = 0;
  if (!DecodeUtf8(utf8, text, bad)) text = Ascii(utf8);
  return text;
}

// Loading is the probe's first step, before any rule runs: a probe that
// gets here has kept it.
void CheckLoads(Probe&) {}

// A pointer no plug-in hands out, to see which fields a call wrote.
VXQ_WideChar* const kUntouched = reinterpret_cast<VXQ_WideChar*>(0x5EED);

// The parameters of the first macro of the plug-in's menu template that
// names the plug-in itself: a request it should answer. Empty when there
// is none.
std::u16string SampleParams(Probe& probe) {
  const PluginModule& plugin = probe.plugin();
  if (plugin.GetVendorInfo == nullptr || plugin.GetMenuInfo == nullptr) return {};
  VXQ_VendorInfo info{};
  info.Size = sizeof info;
  info.Mask = VXQ_MASK_ID;
  probe.Step(EncodeUtf8(Say(Msg::kCallWithMask, {u"1"})));
  std::u16string id, text, fault;
  if (plugin.GetVendorInfo(&info) == VXQ_OK) {
    ReadWideText(info.Id, id, fault);
    probe.Step(kFreeVendorInfoExport);
    if (plugin.FreeVendorInfo != nullptr) plugin.FreeVendorInfo(&info);
  }
  VXQ_MenuInfo menu{};
  menu.Size = sizeof menu;
  probe.Step(kGetMenuInfoExport);
  if (plugin.GetMenuInfo(&menu) != VXQ_OK || !ReadWideText(menu.Text, text, fault)) return {};
  for (const MacroSite& site : FindMacros(text))
    if (site.form == MacroForm::kComplete && SameIgnoringAsciiCase(site.id, id))
      return std::u16string(site.params);
  return {};
}

// A parameter in quotes, for a step; a long one cut short at a character.
std::string Quoted(const std::u16string& text) {
  constexpr std::size_t kLongest = 160;
  const std::string bytes = EncodeUtf8(text);
  const std::string_view shown = CutUtf8(bytes, kLongest);
  return "\"" + std::string(shown) + (shown.size() < bytes.size() ? "...\"" : "\"");
}

void CheckExports(Probe& probe) {
  for (const char* name : probe.plugin().MissingExports())
    probe.Fail(Say(Msg::kNotExportedByName, {Ascii(name)}));
}

// Each filling operation, handed a record whose Size is wrong, must answer
// -1 and leave every byte alone. The record lies in a larger buffer of a
// known pattern, so that writes beyond its own size show too.
void CheckSize(Probe& probe) {
  const PluginModule& p = probe.plugin();
  const std::u16string params = SampleParams(probe);
  // Each operation as called on a record it gets as raw bytes.
  using Call = int32_t (*)(const PluginModule&, const std::u16string&, void*);
  struct Operation {
    const char* name;
    int32_t size;
    bool present;
    Call call;
  };
  const Operation operations[] = {
      {kGetVendorInfoExport, sizeof(VXQ_VendorInfo), p.GetVendorInfo != nullptr,
       [](const PluginModule& q, const std::u16string&, void* record) {
         return q.GetVendorInfo(static_cast<VXQ_VendorInfo*>(record));
       }},
      {kGetMenuInfoExport, sizeof(VXQ_MenuInfo), p.GetMenuInfo != nullptr,
       [](const PluginModule& q, const std::u16string&, void* record) {
         return q.GetMenuInfo(static_cast<VXQ_MenuInfo*>(record));
       }},
      {kProcessExport, sizeof(VXQ_ProcessData), p.Process != nullptr,
       [](const PluginModule& q, const std::u16string& request, void* record) {
         return q.Process(reinterpret_cast<const VXQ_WideChar*>(request.c_str()), nullptr,
                          static_cast<VXQ_ProcessData*>(record));
       }},
  };
  for (const Operation& operation : operations) {
    if (!operation.present) continue;
    // One short, one long, none at all, a negative one, and the sizes of
    // the two other records.
    const int32_t wrong[] = {operation.size - 1, operation.size + 1, 0, -1, 8, 12, 24};
    for (const int32_t size : wrong) {
      if (size == operation.size) continue;
      alignas(8) unsigned char record[64], before[64];
      std::memset(record, 0xA5, sizeof record);
      std::memcpy(record, &size, sizeof size);
      // Mask 0 at the place of VXQ_VendorInfo.Mask: every text, the most to
      // write for a plug-in that ignores Size.
      std::memset(record + offsetof(VXQ_VendorInfo, Mask), 0, sizeof(uint32_t));
      std::memcpy(before, record, sizeof record);
      const std::string call =
          EncodeUtf8(Say(Msg::kCallWithSize, {Ascii(operation.name), Ascii(std::to_string(size))}));
      probe.Step(call);
      const int32_t result = operation.call(p, params, record);
      const bool untouched = std::memcmp(record, before, sizeof record) == 0;
      if (result != VXQ_FAILED || !untouched) {
        probe.Fail(Say(untouched ? Msg::kCallAnswered : Msg::kCallAnsweredAndWrote,
                       {Utf16(call), Ascii(std::to_string(result))}));
        break;  // one finding per operation
      }
    }
  }
}

void CheckMask(Probe& probe) {
  const PluginModule& p = probe.plugin();
  if (p.GetVendorInfo == nullptr) return;
  const char* const fields[] = {"Id", "Name", "Author", "Description"};
  // Mask 0 asks for all four; other bits than the four mean nothing.
  const uint32_t masks[] = {0, 15, 1, 2, 4, 8, 5, 16, 0xFFFFFFF0};
  for (const uint32_t mask : masks) {
    const uint32_t wanted = mask == 0 ? 15 : mask & 15;
    VXQ_VendorInfo info{};
    info.Size = sizeof info;
    info.Mask = mask;
    info.Id = info.Name = info.Author = info.Description = kUntouched;
    const std::string call = EncodeUtf8(Say(Msg::kCallWithMask, {Ascii(std::to_string(mask))}));
    probe.Step(call);
    const int32_t result = p.GetVendorInfo(&info);
    VXQ_WideChar** const slots[] = {&info.Id, &info.Name, &info.Author, &info.Description};
    std::string unfilled, unasked;
    for (std::size_t i = 0; i < 4; ++i) {
      const bool asked = (wanted >> i & 1) != 0;
      VXQ_WideChar* const value = *slots[i];
      if (asked && (value == nullptr || value == kUntouched))
        unfilled += std::string(unfilled.empty() ? "" : ", ") + fields[i];
      if (!asked && value != nullptr)
        unasked += std::string(unasked.empty() ? "" : ", ") + fields[i];
      if (value == kUntouched) *slots[i] = nullptr;  // not the plug-in's to free
    }
    if (result != VXQ_OK)
      probe.Fail(Say(Msg::kCallAnswered, {Utf16(call), Ascii(std::to_string(result))}));
    else if (!unfilled.empty() && !unasked.empty())
      probe.Fail(Say(Msg::kMaskUnfilledNotNull, {Utf16(call), Ascii(unfilled), Ascii(unasked)}));
    else if (!unfilled.empty())
      probe.Fail(Say(Msg::kMaskUnfilled, {Utf16(call), Ascii(unfilled)}));
    else if (!unasked.empty())
      probe.Fail(Say(Msg::kMaskNotNull, {Utf16(call), Ascii(unasked)}));
    if (result == VXQ_OK && p.FreeVendorInfo != nullptr) {
      probe.Step(EncodeUtf8(Say(Msg::kCallFreeAfter, {Utf16(call)})));
      p.FreeVendorInfo(&info);
    }
  }
}

void CheckText(Probe& probe, const std::string& label, const VXQ_WideChar* text) {
  if (text == nullptr) return;  // null is allowed; the mask rule wants texts filled
  std::u16string value, fault;
  if (!ReadWideText(text, value, fault)) {
    probe.Fail(Ascii(label + ": ") + fault);
    return;
  }
  if (const std::size_t lone = FindLoneSurrogate(value); lone != std::u16string::npos)
    probe.Fail(Say(Msg::kLoneSurrogate, {Utf16(label), Ascii(std::to_string(lone))}));
  if (InHeap(GetProcessHeap(), text)) probe.Fail(Say(Msg::kInProcessHeap, {Utf16(label)}));
}

void CheckTexts(Probe& probe) {
  const PluginModule& p = probe.plugin();
  if (p.GetVendorInfo != nullptr) {
    VXQ_VendorInfo info{};
    info.Size = sizeof info;
    info.Mask = 0;
    probe.Step(EncodeUtf8(Say(Msg::kCallWithMask, {u"0"})));
    if (p.GetVendorInfo(&info) != VXQ_OK) {
      probe.Fail(Say(Msg::kCallAnswered, {Say(Msg::kCallWithMask, {u"0"}), u"-1"}));
    } else {
      CheckText(probe, std::string(kGetVendorInfoExport) + " Id", info.Id);
      CheckText(probe, std::string(kGetVendorInfoExport) + " Name", info.Name);
      CheckText(probe, std::string(kGetVendorInfoExport) + " Author", info.Author);
      CheckText(probe, std::string(kGetVendorInfoExport) + " Description", info.Description);
      probe.Step(kFreeVendorInfoExport);
      if (p.FreeVendorInfo != nullptr) p.FreeVendorInfo(&info);
    }
  }
  if (p.GetMenuInfo != nullptr) {
    VXQ_MenuInfo menu{};
    menu.Size = sizeof menu;
    probe.Step(kGetMenuInfoExport);
    if (p.GetMenuInfo(&menu) != VXQ_OK) {
      probe.Fail(Say(Msg::kCallAnswered, {Ascii(kGetMenuInfoExport), u"-1"}));
    } else {
      CheckText(probe, std::string(kGetMenuInfoExport) + " Caption", menu.Caption);
      CheckText(probe, std::string(kGetMenuInfoExport) + " Text", menu.Text);
    }
  }
  if (p.Process != nullptr) {
    const std::u16string params = SampleParams(probe);
    VXQ_ProcessData data{};
    data.Size = sizeof data;
    const std::string call = std::string(kProcessExport) + "(" + Quoted(params) + ")";
    probe.Step(call);
    if (p.Process(reinterpret_cast<const VXQ_WideChar*>(params.c_str()), nullptr, &data) ==
        VXQ_OK) {
      CheckText(probe, EncodeUtf8(Say(Msg::kAnswerOf, {Utf16(call)})), data.OutData);
      probe.Step(kFreeProcessOutDataExport);
      if (p.FreeProcessOutData != nullptr) p.FreeProcessOutData(&data);
    }
  }
}

void CheckFree(Probe& probe) {
  const PluginModule& p = probe.plugin();
  auto expectZero = [&probe](const std::string& call, int32_t result) {
    if (result != VXQ_OK)
      probe.Fail(Say(Msg::kCallAnswered, {Utf16(call), Ascii(std::to_string(result))}));
  };
  if (p.GetVendorInfo != nullptr && p.FreeVendorInfo != nullptr) {
    for (const uint32_t mask : {0u, 1u}) {
      VXQ_VendorInfo info{};
      info.Size = sizeof info;
      info.Mask = mask;
      probe.Step(EncodeUtf8(Say(Msg::kCallWithMask, {Ascii(std::to_string(mask))})));
      if (p.GetVendorInfo(&info) != VXQ_OK) continue;
      const std::string call =
          EncodeUtf8(Say(Msg::kCallFreeAfterMask, {Ascii(std::to_string(mask))}));
      probe.Step(call);
      expectZero(call, p.FreeVendorInfo(&info));
    }
  }
  if (p.FreeProcessOutData != nullptr) {
    if (p.Process != nullptr) {
      const std::u16string params = SampleParams(probe);
      VXQ_ProcessData data{};
      data.Size = sizeof data;
      probe.Step(std::string(kProcessExport) + "(" + Quoted(params) + ")");
      if (p.Process(reinterpret_cast<const VXQ_WideChar*>(params.c_str()), nullptr, &data) ==
          VXQ_OK) {
        const std::string freeing = EncodeUtf8(Say(Msg::kCallFreeOutAfterAnswer));
        probe.Step(freeing);
        expectZero(freeing, p.FreeProcessOutData(&data));
      }
    }
    VXQ_ProcessData empty{};
    empty.Size = sizeof empty;
    const std::string freeing = EncodeUtf8(Say(Msg::kCallFreeOutNull));
    probe.Step(freeing);
    expectZero(freeing, p.FreeProcessOutData(&empty));
  }
}

// Every operation called with null where a pointer goes. A filling
// operation cannot have done its work and must answer -1; the free
// operations answer 0; VXQ_Process reads null parameters as the empty text.
void CheckNull(Probe& probe) {
  const PluginModule& p = probe.plugin();
  auto expect = [&probe](const std::string& call, int32_t result, int32_t wanted) {
    if (result != wanted)
      probe.Fail(Say(Msg::kCallAnsweredNot,
                     {Utf16(call), Ascii(std::to_string(result)), Ascii(std::to_string(wanted))}));
  };
  if (p.GetVendorInfo != nullptr) {
    probe.Step(std::string(kGetVendorInfoExport) + "(null)");
    expect(std::string(kGetVendorInfoExport) + "(null)", p.GetVendorInfo(nullptr), VXQ_FAILED);
  }
  if (p.FreeVendorInfo != nullptr) {
    probe.Step(std::string(kFreeVendorInfoExport) + "(null)");
    expect(std::string(kFreeVendorInfoExport) + "(null)", p.FreeVendorInfo(nullptr), VXQ_OK);
  }
  if (p.GetMenuInfo != nullptr) {
    probe.Step(std::string(kGetMenuInfoExport) + "(null)");
    expect(std::string(kGetMenuInfoExport) + "(null)", p.GetMenuInfo(nullptr), VXQ_FAILED);
  }
  if (p.Process != nullptr) {
    const std::string nullRecord = EncodeUtf8(Say(Msg::kCallProcessNullRecord));
    probe.Step(nullRecord);
    expect(nullRecord, p.Process(reinterpret_cast<const VXQ_WideChar*>(u"x"), nullptr, nullptr),
           VXQ_FAILED);
    VXQ_ProcessData data{};
    data.Size = sizeof data;
    probe.Step(EncodeUtf8(Say(Msg::kCallProcessNullParams)));
    if (p.Process(nullptr, nullptr, &data) == VXQ_OK && p.FreeProcessOutData != nullptr) {
      probe.Step(EncodeUtf8(Say(Msg::kCallFreeOutAfterNullParams)));
      p.FreeProcessOutData(&data);
    }
  }
  if (p.FreeProcessOutData != nullptr) {
    probe.Step(std::string(kFreeProcessOutDataExport) + "(null)");
    expect(std::string(kFreeProcessOutDataExport) + "(null)", p.FreeProcessOutData(nullptr),
           VXQ_OK);
  }
}

// The identifier must be one a macro can name: otherwise the plug-in
// loads and is never called.
void CheckId(Probe& probe) {
  const PluginModule& p = probe.plugin();
  if (p.GetVendorInfo == nullptr) return;
  VXQ_VendorInfo info{};
  info.Size = sizeof info;
  info.Mask = VXQ_MASK_ID;
  probe.Step(EncodeUtf8(Say(Msg::kCallWithMask, {u"1"})));
  if (p.GetVendorInfo(&info) != VXQ_OK) {
    probe.Fail(Say(Msg::kCallAnswered, {Say(Msg::kCallWithMask, {u"1"}), u"-1"}));
    return;
  }
  std::u16string id, fault;
  const bool readable = ReadWideText(info.Id, id, fault);
  if (p.FreeVendorInfo != nullptr) {
    probe.Step(kFreeVendorInfoExport);
    p.FreeVendorInfo(&info);
  }
  if (!readable) {
    probe.Fail(Ascii(kGetVendorInfoExport) + u" Id: " + fault);
    return;
  }
  const IdentifierProblem problem = WhyNeverNamed(id);
  if (problem != IdentifierProblem::kNone) probe.Fail(NeverNamed(id, problem));
}

constexpr CheckRule kRules[] = {
    {"loads", Msg::kRuleLoads, CheckLoads, false},
    {"exports", Msg::kRuleExports, CheckExports, false},
    {"id", Msg::kRuleId, CheckId, true},
    {"size", Msg::kRuleSize, CheckSize, true},
    {"mask", Msg::kRuleMask, CheckMask, true},
    {"texts", Msg::kRuleTexts, CheckTexts, true},
    {"free", Msg::kRuleFree, CheckFree, true},
    {"null", Msg::kRuleNull, CheckNull, true},
};

}  // namespace

std::span<const CheckRule> CheckRules() { return kRules; }

const CheckRule* FindCheckRule(std::u16string_view name) {
  for (const CheckRule& rule : kRules)
    if (name == Ascii(rule.name)) return &rule;
  return nullptr;
}

}  // namespace vxq::host
