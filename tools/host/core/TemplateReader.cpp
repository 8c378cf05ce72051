#include "host/core/TemplateReader.h"

#include "host/core/AsciiCase.h"
#include "host/core/Messages.h"
#include "host/core/TextPosition.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

// The number of line ends in `text` and where the last one ends.
std::size_t CountLineEnds(std::u16string_view text, std::size_t& lastEnd) {
  // "\r\n" counts once, at its "\n": "a\r\nb\rc" has 2 line ends and lastEnd is 5. Without a line
  // end, lastEnd is 0.
  std::size_t ends = 0;
  lastEnd = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
      ++ends;
      lastEnd = i + 1;
    }
  }
  return ends;
}

// Strict UTF-16: a surrogate only in a pair. Appends the units before the
// first fault to `out`; `bad` is the byte offset of the fault.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out, std::size_t& bad) {
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = unit(i);
    // A high surrogate in the last unit is a fault too, as no partner can follow. Callers pass
    // text cut after a line end or at the template's end, so a valid pair is not split here.
    if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
      out.push_back(c);
      out.push_back(unit(++i));
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      bad = 2 * i;
      return false;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

}  // namespace

bool KeepsAscii(const CodePageTable& table) {
  for (unsigned byte = 0; byte < 0x80; ++byte)
    if (table.bytes[byte] != byte) return false;
  return true;
}

bool DecodeCodePage(const CodePageTable& table, std::string_view bytes, std::u16string& out,
                    std::size_t& bad) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    char16_t c = table.bytes[byte];
    std::size_t length = 1;
    if (c == CodePageTable::kLead) {
      c = CodePageTable::kNoCharacter;
      if (i + 1 < bytes.size() && !table.pairs.empty())
        c = table.pairs[byte * 256u + static_cast<unsigned char>(bytes[i + 1])];
      length = 2;
    }
    // Below U+00A0 only the ASCII byte itself; no byte alone in the
    // Private Use Area (see the header).
    const bool privateUse = c >= 0xE000 && c <= 0xF8FF;
    if (c == CodePageTable::kNoCharacter || (c < 0xA0 && (length > 1 || byte >= 0x80)) ||
        (privateUse && length == 1)) {
      bad = i;
      return false;
    }
    out.push_back(c);
    i += length - 1;
  }
  return true;
}

std::optional<EncodingChoice> ParseEncoding(std::u16string_view name) {
  struct Named {
    std::u16string_view name;
    Encoding encoding;
  };
  constexpr Named kNames[] = {{u"utf-8", Encoding::kUtf8},       {u"utf8", Encoding::kUtf8},
                              {u"utf-16", Encoding::kUtf16},     {u"utf-16le", Encoding::kUtf16Le},
                              {u"utf-16be", Encoding::kUtf16Be}, {u"ansi", Encoding::kCodePage}};
  for (const Named& named : kNames)
    if (SameIgnoringAsciiCase(name, named.name)) return EncodingChoice{named.encoding, 0};
  std::u16string_view digits = name;
  if (digits.size() > 2 && SameIgnoringAsciiCase(digits.substr(0, 2), u"cp"))
    digits.remove_prefix(2);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned codePage = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    codePage = codePage * 10 + static_cast<unsigned>(c - u'0');
  }
  if (codePage == 0 || codePage > 65535) return std::nullopt;
  if (codePage == 65001) return EncodingChoice{Encoding::kUtf8, 0};
  if (codePage == 1200) return EncodingChoice{Encoding::kUtf16Le, 0};
  if (codePage == 1201) return EncodingChoice{Encoding::kUtf16Be, 0};
  return EncodingChoice{Encoding::kCodePage, codePage};
}

TemplateReader::TemplateReader(EncodingChoice choice, CodePageTable codePage)
    : encoding_(choice.encoding), codePage_(std::move(codePage)) {}

std::size_t TemplateReader::UnitSize() const {
  return encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be ? 2 : 1;
}

// The caller makes sure that a whole unit lies at `offset`; there is no bounds check.
char16_t TemplateReader::UnitAt(std::size_t offset) const {
  const auto first = static_cast<unsigned char>(pending_[offset]);
  if (UnitSize() == 1) return first;
  const auto second = static_cast<unsigned char>(pending_[offset + 1]);
  return static_cast<char16_t>(encoding_ == Encoding::kUtf16Be ? (first << 8) | second
                                                               : (second << 8) | first);
}

bool TemplateReader::Sniff(bool atEnd) {
  if (sniffed_) return true;
  struct Mark {
    std::string_view bytes;
    Encoding encoding;
  };
  constexpr Mark kMarks[] = {{"\xEF\xBB\xBF", Encoding::kUtf8},
                             {"\xFF\xFE", Encoding::kUtf16Le},
                             {"\xFE\xFF", Encoding::kUtf16Be}};
  const std::string_view start(pending_);
  for (const Mark& mark : kMarks) {
    const bool read = encoding_ == Encoding::kByMark || encoding_ == mark.encoding ||
                      (encoding_ == Encoding::kUtf16 && mark.encoding != Encoding::kUtf8);
    if (!read) continue;
    if (start.substr(0, mark.bytes.size()) == mark.bytes) {
      encoding_ = mark.encoding;
      pending_.erase(0, mark.bytes.size());
      pendingFrom_ = mark.bytes.size();
      sniffed_ = true;
      return true;
    }
    // Bytes that may still become this mark: the next ones tell.
    if (!atEnd && start.size() < mark.bytes.size() && mark.bytes.substr(0, start.size()) == start)
      return false;
  }
  if (encoding_ == Encoding::kByMark) encoding_ = Encoding::kUtf8;
  if (encoding_ == Encoding::kUtf16) encoding_ = Encoding::kUtf16Le;
  sniffed_ = true;
  return true;
}

bool TemplateReader::Decode(std::string_view bytes, std::u16string& out, std::size_t& bad) const {
  switch (encoding_) {
    case Encoding::kUtf16Le: return DecodeUtf16(bytes, false, out, bad);
    case Encoding::kUtf16Be: return DecodeUtf16(bytes, true, out, bad);
    case Encoding::kCodePage: return DecodeCodePage(codePage_, bytes, out, bad);
    default: return DecodeUtf8(bytes, out, bad);
  }
}

// Refuses the text at byte `at` of pending_: the whole lines before it are
// handed out first by the caller; here only the place is found.
bool TemplateReader::Refuse(std::size_t at, std::optional<Msg> why) {
  text_.clear();
  std::size_t bad = 0;
  // Text the encoding cannot decode before `at` is the fault, whatever
  // stands at `at`.
  const bool undecodable = !Decode(std::string_view(pending_).substr(0, at), text_, bad);
  if (undecodable) at = bad;
  Msg said = Msg::kNotUtf8;
  if (why && !undecodable) {
    said = *why;
  } else {
    switch (encoding_) {
      case Encoding::kUtf16Le:
      case Encoding::kUtf16Be: said = Msg::kNotUtf16; break;
      case Encoding::kCodePage: said = Msg::kNotInCodePage; break;
      default: said = Msg::kNotUtf8; break;
    }
    if (encoding_ == Encoding::kUtf8) {
      fault_.emplace();
      fault_->notUtf8 = true;
    }
  }
  if (!fault_) fault_.emplace();
  TextPosition position = TextLocator(text_).Locate(text_.size());
  position.line += line_ - 1;
  fault_->position = position;
  const std::u16string byte = Ascii(std::to_string(pendingFrom_ + at));
  fault_->why = said == Msg::kNotInCodePage
                    ? Say(said, {Ascii(std::to_string(codePage_.number)), byte})
                    : Say(said, {byte});
  return false;
}

// Looks at the bytes from scanned_ on for NULs, line ends and a line
// longer than kLongestLine; at a NUL or such a line it stops, scanned_
// where it stands, and tells which.
TemplateReader::Stop TemplateReader::Scan() {
  const std::size_t unit = UnitSize();
  std::size_t i = scanned_;
  for (; i + unit <= pending_.size(); i += unit) {
    const char16_t c = UnitAt(i);
    if (c == u'\n') {
      lastEnd_ = i + unit;
    } else if (c == u'\r') {
      // A lone "\r" ends its line; so does one that ends the bytes so far
      // (a "\n" after it follows on its own, see TakeLineFeedAfterCr).
      if (i + 2 * unit > pending_.size() || UnitAt(i + unit) != u'\n') lastEnd_ = i + unit;
    } else if (c == 0 || i + unit - lastEnd_ > kLongestLine) {
      scanned_ = i;
      return c == 0 ? Stop::kNul : Stop::kTooLong;
    }
  }
  scanned_ = i;
  return Stop::kNone;
}

// The "\n" of a "\r\n" whose "\r" went out with the run before.
bool TemplateReader::TakeLineFeedAfterCr(const LinesFn& take) {
  if (!afterCr_ || pending_.size() < UnitSize()) return true;
  afterCr_ = false;
  if (UnitAt(0) != u'\n') return true;
  pending_.erase(0, UnitSize());
  pendingFrom_ += UnitSize();
  return take(Lines{u"\n", line_ - 1, line_ - 1});
}

bool TemplateReader::Release(std::size_t end, const LinesFn& take) {
  if (end == 0) return true;
  text_.clear();
  std::size_t bad = 0;
  if (!Decode(std::string_view(pending_).substr(0, end), text_, bad)) {
    // The whole lines before the fault go out, then the fault.
    std::size_t lastEnd = 0;
    const std::size_t ends = CountLineEnds(text_, lastEnd);
    if (lastEnd > 0 &&
        !take(Lines{std::u16string_view(text_).substr(0, lastEnd), line_, line_ + ends - 1}))
      return false;
    return Refuse(bad, std::nullopt);
  }
  std::size_t lastEnd = 0;
  std::size_t ends = CountLineEnds(text_, lastEnd);
  if (lastEnd < text_.size()) ++ends;  // the last line, at the end of the template
  const Lines lines{text_, line_, line_ + ends - 1};
  afterCr_ = !text_.empty() && text_.back() == u'\r';
  pending_.erase(0, end);
  pendingFrom_ += end;
  scanned_ -= end;
  lastEnd_ = 0;
  line_ += ends;
  return take(lines);
}

bool TemplateReader::Go(bool atEnd, const LinesFn& take) {
  if (!Sniff(atEnd)) return true;
  if (!TakeLineFeedAfterCr(take)) return false;
  const Stop stop = Scan();
  if (stop != Stop::kNone) {
    const std::size_t at = scanned_, wholeLines = lastEnd_;
    if (!Release(wholeLines, take)) return false;
    if (stop == Stop::kNul) return Refuse(at - wholeLines, Msg::kNulCharacterAt);
    fault_.emplace();
    fault_->position = TextPosition{line_, 1};
    fault_->why = Say(Msg::kLineTooLong, {Ascii(std::to_string(kLongestLine >> 20))});
    return false;
  }
  if (!atEnd) return Release(lastEnd_, take);
  if (pending_.size() % UnitSize() != 0) {
    if (!Release(lastEnd_, take)) return false;
    return Refuse(pending_.size() - 1, Msg::kEndsMidUnit);
  }
  return Release(pending_.size(), take);
}

bool TemplateReader::Add(std::string_view bytes, const LinesFn& take) {
  if (fault_) return false;
  pending_.append(bytes);
  return Go(false, take);
}

bool TemplateReader::Finish(const LinesFn& take) {
  if (fault_) return false;
  return Go(true, take);
}

std::u16string WhereOutputEnds(std::u16string_view source, std::size_t linesWritten) {
  if (linesWritten == 0) return Say(Msg::kOutputEmpty, {source});
  return Say(Msg::kOutputEndsAfter, {Ascii(std::to_string(linesWritten)), source});
}

}  // namespace vxq::host
