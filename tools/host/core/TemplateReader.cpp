/*
 * Turns bytes that arrive in arbitrary pieces into decoded runs of whole lines, or into one
 * lasting fault. Add collects bytes in pending_, lets Sniff settle the encoding, has Scan find the
 * last line end or a NUL, and calls Release to decode and hand out what is complete; Finish does
 * the same for the remainder. Release moves pendingFrom_, scanned_, lastEnd_ and line_ together,
 * so offsets into pending_ can always be turned into places in the template. Refuse relies on that
 * to report a fault. When the callback stops the reading, fault_ stays empty.
 */
#include "TemplateReader.h"

#include "AsciiCase.h"
#include "Messages.h"
#include "TextPosition.h"
#include "Utf8.h"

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

std::optional<EncodingChoice> ParseEncoding(std::u16string_view name) {
  struct Named {
    std::u16string_view name;
    Encoding encoding;
  };
  constexpr Named kNames[] = {{u"utf-8", Encoding::kUtf8},
                              {u"utf8", Encoding::kUtf8},
                              {u"utf-16le", Encoding::kUtf16Le},
                              {u"utf-16be", Encoding::kUtf16Be},
                              {u"ansi", Encoding::kCodePage}};
  for (const Named& named : kNames)
    if (SameIgnoringAsciiCase(name, named.name)) return EncodingChoice{named.encoding, 0};
  std::u16string_view digits = name;
  if (digits.size() > 2 && SameIgnoringAsciiCase(digits.substr(0, 2), u"cp"))
    digits.remove_prefix(2);
  // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned codePage = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    codePage = codePage * 10 + static_cast<unsigned>(c - u'0');
  }
  if (codePage == 0 || codePage > 65535) return std::nullopt;
  // The numbers of the Unicode encodings lead to the built-in decoders, so these texts do not need
  // decodeCodePage_.
  if (codePage == 65001) return EncodingChoice{Encoding::kUtf8, 0};
  if (codePage == 1200) return EncodingChoice{Encoding::kUtf16Le, 0};
  if (codePage == 1201) return EncodingChoice{Encoding::kUtf16Be, 0};
  return EncodingChoice{Encoding::kCodePage, codePage};
}

// The code page number is not kept: decodeCodePage must already know which page it decodes.
// Without a decoder, text in a code page is refused.
TemplateReader::TemplateReader(EncodingChoice choice, CodePageDecodeFn decodeCodePage)
    : encoding_(choice.encoding), decodeCodePage_(std::move(decodeCodePage)) {}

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
  // The longest mark has three bytes, so a shorter start waits for more unless the template has
  // ended.
  if (pending_.size() < 3 && !atEnd) return false;
  const std::string_view start(pending_.data(), pending_.size() < 3 ? pending_.size() : 3);
  std::size_t mark = 0;
  // A mark counts only when it agrees with the encoding asked for; otherwise its bytes stay in the
  // text and are decoded like the rest.
  if (start.substr(0, 3) == "\xEF\xBB\xBF" &&
      (encoding_ == Encoding::kByMark || encoding_ == Encoding::kUtf8)) {
    encoding_ = Encoding::kUtf8, mark = 3;
  } else if (start.substr(0, 2) == "\xFF\xFE" &&
             (encoding_ == Encoding::kByMark || encoding_ == Encoding::kUtf16Le)) {
    encoding_ = Encoding::kUtf16Le, mark = 2;
  } else if (start.substr(0, 2) == "\xFE\xFF" &&
             (encoding_ == Encoding::kByMark || encoding_ == Encoding::kUtf16Be)) {
    encoding_ = Encoding::kUtf16Be, mark = 2;
  } else if (encoding_ == Encoding::kByMark) {
    encoding_ = Encoding::kUtf8;
  }
  pending_.erase(0, mark);
  // Byte offsets in messages count from the true start of the template, mark included.
  pendingFrom_ = mark;
  sniffed_ = true;
  return true;
}

bool TemplateReader::Decode(std::string_view bytes, std::u16string& out, std::size_t& bad) const {
  switch (encoding_) {
    case Encoding::kUtf16Le: return DecodeUtf16(bytes, false, out, bad);
    case Encoding::kUtf16Be: return DecodeUtf16(bytes, true, out, bad);
    // The decoder reports no offset, so a failure counts from the start of the bytes given.
    case Encoding::kCodePage: bad = 0; return decodeCodePage_ && decodeCodePage_(bytes, out);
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
  // The earlier fault wins: with a NUL at byte 7 but invalid UTF-8 at byte 3, byte 3 is reported
  // as an encoding fault.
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
  fault_->why = Say(said, {Ascii(std::to_string(pendingFrom_ + at))});
  return false;
}

// Looks at the bytes from scanned_ on for NULs and line ends; false at a
// NUL, whose place is then in fault_ once the lines before it are out.
bool TemplateReader::Scan(bool atEnd) {
  const std::size_t unit = UnitSize();
  std::size_t i = scanned_;
  for (; i + unit <= pending_.size(); i += unit) {
    const char16_t c = UnitAt(i);
    if (c == 0) {
      // Leaves scanned_ at the NUL, where Add and Finish read its place.
      scanned_ = i;
      return false;
    }
    if (c == u'\n') {
      lastEnd_ = i + unit;
    } else if (c == u'\r') {
      if (i + 2 * unit > pending_.size()) {
        // Leaves the "\r" unscanned, so the next call sees it again with its successor. Ending the
        // line here would count a "\r\n" split between two pieces twice.
        if (!atEnd) break;  // "\r\n" or a lone "\r": the next bytes tell
        lastEnd_ = i + unit;
      } else if (UnitAt(i + unit) != u'\n') {
        lastEnd_ = i + unit;
      }
    }
  }
  scanned_ = i;
  return true;
}

bool TemplateReader::Release(std::size_t end, const LinesFn& take) {
  if (end == 0) return true;
  text_.clear();
  std::size_t bad = 0;
  // On failure pending_ is not yet cut, so `at`, line_ and pendingFrom_ still share one starting
  // point when Refuse uses them.
  if (!Decode(std::string_view(pending_).substr(0, end), text_, bad)) {
    // The whole lines before the fault go out, then the fault.
    const std::size_t at = encoding_ == Encoding::kCodePage ? 0 : bad;
    std::u16string before;
    std::size_t ignored = 0;
    Decode(std::string_view(pending_).substr(0, at), before, ignored);
    std::size_t lastEnd = 0;
    const std::size_t ends = CountLineEnds(before, lastEnd);
    if (lastEnd > 0 &&
        !take(Lines{std::u16string_view(before).substr(0, lastEnd), line_, line_ + ends - 1}))
      return false;
    return Refuse(at, std::nullopt);
  }
  std::size_t lastEnd = 0;
  std::size_t ends = CountLineEnds(text_, lastEnd);
  if (lastEnd < text_.size()) ++ends;  // the last line, at the end of the template
  const Lines lines{text_, line_, line_ + ends - 1};
  // All state moves on before the callback runs, so it is consistent even if `take` returns false.
  // The run's text views text_, which the next Release or Refuse overwrites.
  pending_.erase(0, end);
  pendingFrom_ += end;
  scanned_ -= end;
  lastEnd_ = 0;
  line_ += ends;
  return take(lines);
}

bool TemplateReader::Add(std::string_view bytes, const LinesFn& take) {
  if (fault_) return false;
  pending_.append(bytes);
  if (!Sniff(false)) return true;
  if (!Scan(false)) {
    const std::size_t nul = scanned_;
    const std::size_t wholeLines = lastEnd_;
    if (!Release(wholeLines, take)) return false;
    return Refuse(nul - wholeLines, Msg::kNulCharacterAt);
  }
  if (!Release(lastEnd_, take)) return false;
  // The complete lines are gone by now, so only the unfinished line is measured.
  if (pending_.size() > kLongestLine) {
    fault_.emplace();
    fault_->position = TextPosition{line_, 1};
    fault_->why = Say(Msg::kLineTooLong, {Ascii(std::to_string(kLongestLine >> 20))});
    return false;
  }
  return true;
}

bool TemplateReader::Finish(const LinesFn& take) {
  if (fault_) return false;
  // At the end Sniff always settles the encoding, so its result needs no check. Scan depends on it
  // for the unit size.
  Sniff(true);
  if (!Scan(true)) {
    const std::size_t nul = scanned_;
    const std::size_t wholeLines = lastEnd_;
    if (!Release(wholeLines, take)) return false;
    return Refuse(nul - wholeLines, Msg::kNulCharacterAt);
  }
  const std::size_t whole = pending_.size() - pending_.size() % UnitSize();
  // An odd byte is left over in UTF-16. The complete lines go out first; then the fault is placed
  // at that last byte.
  if (whole < pending_.size()) {
    if (!Release(lastEnd_, take)) return false;
    return Refuse(pending_.size() - 1, Msg::kEndsMidUnit);
  }
  // Also releases a last line without a line end. With nothing pending, as for an empty template,
  // `take` is not called.
  return Release(pending_.size(), take);
}

std::u16string WhereOutputEnds(std::u16string_view source, std::size_t linesWritten) {
  if (linesWritten == 0) return Say(Msg::kOutputEmpty, {source});
  return Say(Msg::kOutputEndsAfter, {Ascii(std::to_string(linesWritten)), source});
}

}  // namespace vxq::host
