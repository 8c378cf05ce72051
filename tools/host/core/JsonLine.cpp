/*
 * Builds a JSON object field by field at the end of a string, either the JsonLine's own or the
 * caller's. The constructors write the brace and the kind, Text and Number add fields through
 * Name, and Done or End closes the object. Until then the buffer holds an unfinished object, so
 * nothing else may be appended to it.
 */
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
  AppendJsonEscaped(out, text);
  return out;
}

void AppendJsonEscaped(std::u16string& out, std::u16string_view text) {
  // The units that stand as they are go in runs.
  std::size_t run = 0;  // the start of the run not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x20 && c != u'"' && c != u'\\' && !IsSurrogate(c)) continue;
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // a whole pair stands as it is
      continue;
    }
    // Flushes the plain units before this one and starts the next run after it: for a"b, "a" goes
    // out here, then the escaped quote, and "b" with the append after the loop.
    out.append(text.substr(run, i - run));
    run = i + 1;
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else {
      AppendUnitEscape(out, c);  // a control character, or half of a pair, alone
    }
  }
  out.append(text.substr(run));
}

// out_ points into this very object, so a member-by-member copy would write to the other one's
// line.
JsonLine::JsonLine(std::u16string_view kind) : out_(&line_), start_(0) {
  line_ += u'{';
  Text(u"kind", kind);
}

JsonLine::JsonLine(std::u16string& out, std::u16string_view kind) : out_(&out), start_(out.size()) {
  out += u'{';
  Text(u"kind", kind);
}

void JsonLine::Name(std::u16string_view name) {
  std::u16string& line = *out_;
  // Beyond start_ there is only the brace before the first field, so no comma is due; with start_
  // at 10 that is a size of 11.
  if (line.size() > start_ + 1) line += u',';
  line += u'"';
  AppendJsonEscaped(line, name);
  line.append(u"\":", 2);
}

JsonLine& JsonLine::Text(std::u16string_view name, std::u16string_view value) {
  Name(name);
  std::u16string& line = *out_;
  line += u'"';
  AppendJsonEscaped(line, value);
  line += u'"';
  return *this;
}

std::u16string JsonLine::Done() const {
  std::u16string done(line_);
  done.append(u"}\n", 2);
  return done;
}

void JsonLine::End() { out_->append(u"}\n", 2); }

JsonLine& JsonLine::Number(std::u16string_view name, std::uint64_t value) {
  Name(name);
  AppendDecimal(*out_, value);
  return *this;
}

}  // namespace vxq::host
