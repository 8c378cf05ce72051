#include "host/core/JsonLine.h"

#include "host/core/Utf8.h"

namespace vxq::host {

namespace {

void AppendUnitEscape(std::u16string& out, char16_t unit) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

}  // namespace

std::u16string JsonEscaped(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 0x20) {
      AppendUnitEscape(out, c);
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += c;
      out += text[++i];
    } else if (IsSurrogate(c)) {
      AppendUnitEscape(out, c);  // half of a pair, alone
    } else {
      out += c;
    }
  }
  return out;
}

JsonLine::JsonLine(std::u16string_view kind) : line_(1, u'{') { Text(u"kind", kind); }

void JsonLine::Name(std::u16string_view name) {
  if (line_.size() > 1) line_ += u',';
  line_ += u'"';
  line_ += JsonEscaped(name);
  line_.append(u"\":", 2);
}

JsonLine& JsonLine::Text(std::u16string_view name, std::u16string_view value) {
  Name(name);
  line_ += u'"';
  line_ += JsonEscaped(value);
  line_ += u'"';
  return *this;
}

std::u16string JsonLine::Done() const {
  std::u16string done(line_);
  done.append(u"}\n", 2);
  return done;
}

JsonLine& JsonLine::Number(std::u16string_view name, std::uint64_t value) {
  Name(name);
  line_ += Ascii(std::to_string(value));
  return *this;
}

}  // namespace vxq::host
