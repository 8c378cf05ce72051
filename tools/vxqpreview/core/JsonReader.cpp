#include "vxqpreview/core/JsonReader.h"

#include <limits>

#include "host/core/Utf8.h"

namespace vxq::preview {
namespace {

// A cursor over the line's bytes; every step either advances over what
// it read or fails, and a failure ends the reading of the line.
class Cursor {
 public:
  explicit Cursor(std::string_view line) : line_(line) {}

  void SkipSpace() {
    while (at_ < line_.size() &&
           (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\r' || line_[at_] == '\n'))
      ++at_;
  }
  bool Done() const { return at_ == line_.size(); }
  bool Take(char c) {
    if (at_ < line_.size() && line_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  char Peek() const { return at_ < line_.size() ? line_[at_] : '\0'; }

  // A string from its opening quote; its raw bytes must be UTF-8 with no
  // control character, its escapes JSON's.
  bool String(std::u16string& out) {
    if (!Take('"')) return false;
    std::string raw;  // the bytes since the last escape
    auto flush = [&] {
      std::u16string decoded;
      std::size_t bad = 0;
      if (!host::DecodeUtf8(raw, decoded, bad)) return false;
      out += decoded;
      raw.clear();
      return true;
    };
    while (at_ < line_.size()) {
      const char c = line_[at_++];
      if (c == '"') return flush();
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        raw += c;
        continue;
      }
      if (!flush() || at_ == line_.size()) return false;
      const char e = line_[at_++];
      switch (e) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          char16_t unit = 0;
          if (!Hex4(unit)) return false;
          // A pair written as two escapes joins by itself: both units go
          // into the text in order.
          out += unit;
          break;
        }
        default: return false;
      }
    }
    return false;  // no closing quote
  }

  // An integer: an optional "-", then 0 or a digit 1-9 and more digits;
  // no fraction, no exponent, within 64 bits.
  bool Integer(std::int64_t& out) {
    const bool negative = Take('-');
    if (at_ == line_.size() || line_[at_] < '0' || line_[at_] > '9') return false;
    if (line_[at_] == '0' && at_ + 1 < line_.size() && line_[at_ + 1] >= '0' &&
        line_[at_ + 1] <= '9')
      return false;  // a leading zero
    // Counted as a negative number, whose range is one wider.
    std::int64_t value = 0;
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') {
      const int digit = line_[at_++] - '0';
      if (value < (kLeast + digit) / 10) return false;
      value = value * 10 - digit;
    }
    if (Peek() == '.' || Peek() == 'e' || Peek() == 'E') return false;
    if (!negative) {
      if (value == kLeast) return false;
      value = -value;
    }
    out = value;
    return true;
  }

 private:
  bool Hex4(char16_t& unit) {
    if (line_.size() - at_ < 4) return false;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = line_[at_++];
      unsigned digit = 0;
      if (h >= '0' && h <= '9')
        digit = static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        digit = static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        digit = static_cast<unsigned>(h - 'A' + 10);
      else
        return false;
      value = value * 16 + digit;
    }
    unit = static_cast<char16_t>(value);
    return true;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

const JsonField* Find(const std::vector<JsonField>& fields, std::u16string_view name) {
  for (const JsonField& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

}  // namespace

std::optional<std::u16string> JsonObject::Text(std::u16string_view name) const {
  const JsonField* field = Find(fields, name);
  if (field == nullptr || field->isNumber) return std::nullopt;
  return field->text;
}

std::optional<std::int64_t> JsonObject::Number(std::u16string_view name) const {
  const JsonField* field = Find(fields, name);
  if (field == nullptr || !field->isNumber) return std::nullopt;
  return field->number;
}

std::optional<JsonObject> ReadJsonLine(std::string_view line) {
  Cursor in(line);
  JsonObject object;
  in.SkipSpace();
  if (!in.Take('{')) return std::nullopt;
  in.SkipSpace();
  if (!in.Take('}')) {
    for (;;) {
      JsonField field;
      in.SkipSpace();
      if (!in.String(field.name)) return std::nullopt;
      if (Find(object.fields, field.name) != nullptr) return std::nullopt;
      in.SkipSpace();
      if (!in.Take(':')) return std::nullopt;
      in.SkipSpace();
      if (in.Peek() == '"') {
        if (!in.String(field.text)) return std::nullopt;
      } else {
        field.isNumber = true;
        if (!in.Integer(field.number)) return std::nullopt;
      }
      object.fields.push_back(std::move(field));
      in.SkipSpace();
      if (in.Take('}')) break;
      if (!in.Take(',')) return std::nullopt;
    }
  }
  in.SkipSpace();
  if (!in.Done()) return std::nullopt;
  return object;
}

}  // namespace vxq::preview
