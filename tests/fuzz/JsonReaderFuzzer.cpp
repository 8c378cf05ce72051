// A libFuzzer target over the window's reader of vxqhost's JSON lines. The
// input is one line's bytes; most are no flat object and must be refused
// without a fault. Every line the reader takes is held to a round trip:
// the object written again (each string escaped where JSON asks, every
// surrogate as \uXXXX, the rest as UTF-8) reads back field for field, so
// that the reader neither invents nor loses a character or a field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/core/Utf8.h"
#include "vxqpreview/core/JsonReader.h"

namespace {

using vxq::preview::JsonObject;
using vxq::preview::ReadJsonLine;

void WriteString(std::string& out, std::u16string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || vxq::host::IsSurrogate(c)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += vxq::host::EncodeUtf8(text.substr(i, 1));
    }
  }
  out += '"';
}

std::string Write(const JsonObject& object) {
  std::string out = "{";
  for (const auto& field : object.fields) {
    if (out.size() > 1) out += ',';
    WriteString(out, field.name);
    out += ':';
    if (field.isNumber) {
      out += std::to_string(field.number);
    } else {
      WriteString(out, field.text);
    }
  }
  return out + "}";
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto object = ReadJsonLine(line);
  if (!object) return 0;
  const std::string again = Write(*object);
  const auto back = ReadJsonLine(again);
  if (!back) Fail("a line the reader took, written again, is refused");
  if (back->fields.size() != object->fields.size()) Fail("the fields differ in number");
  for (std::size_t i = 0; i < object->fields.size(); ++i) {
    const auto& a = object->fields[i];
    const auto& b = back->fields[i];
    if (a.name != b.name || a.isNumber != b.isNumber || a.text != b.text || a.number != b.number)
      Fail("a field reads back otherwise");
  }
  return 0;
}
