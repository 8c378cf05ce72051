// What the stress programs share: one call of VXQ_Process reduced to a
// value that can be compared anywhere, worker threads included (it uses no
// test assertions), and the sample request with its answer.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "Plugin_win32.h"

namespace vxqstress {

// The sample request and its answer on 2 August 2007: "8749 дней".
inline constexpr wchar_t kSampleParams[] = L"19.08.1983#days";
inline constexpr wchar_t kSampleAnswer[] = L"8749 \u0434\u043d\u0435\u0439";

// A pointer the host leaves in OutData before a call, to see whether the
// plug-in wrote it.
using vxq::host::kUntouchedText;
inline VXQ_WideChar* const kUntouched = kUntouchedText;

// What one call of VXQ_Process came to.
struct Outcome {
  int32_t result = VXQ_FAILED;
  bool untouched = true;  // OutData still held kUntouched
  std::wstring text;      // the answer, when result is VXQ_OK and a block came back

  // VXQ_OK with exactly `expected`, or (expected null) VXQ_FAILED with
  // OutData left alone.
  bool Is(const wchar_t* expected) const {
    if (expected == nullptr) return result == VXQ_FAILED && untouched;
    return result == VXQ_OK && !untouched && text == expected;
  }
};

// Asks for one answer and hands the record back, as a careful host does.
inline Outcome Call(const vxq::host::Plugin& plugin, const wchar_t* params) {
  VXQ_ProcessData data{8, kUntouched};
  Outcome outcome;
  outcome.result = plugin.Process(reinterpret_cast<const VXQ_WideChar*>(params), nullptr, &data);
  outcome.untouched = data.OutData == kUntouched;
  if (outcome.result == VXQ_OK && data.OutData != nullptr && !outcome.untouched) {
    outcome.text = reinterpret_cast<const wchar_t*>(data.OutData);
    plugin.FreeProcessOutData(&data);
  }
  return outcome;
}

// A printable form of a parameter text: ASCII as it is, the rest as \uXXXX,
// long texts cut short.
inline std::string Printable(const std::wstring& text) {
  std::string out;
  for (wchar_t unit : text) {
    if (out.size() > 80) return out + "...";
    if (unit >= 32 && unit < 127) {
      out += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out;
}

}  // namespace vxqstress
