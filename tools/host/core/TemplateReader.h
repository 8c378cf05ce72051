// A template read as it arrives: its bytes, in pieces of any size, become
// runs of whole lines of text, so that a template of any length is
// expanded with memory for its longest line only (a macro never spans
// lines). Portable: no <windows.h>.
//
// The encoding is the one asked for, or, by default, told by the
// byte-order mark: UTF-8 (the mark EF BB BF, or none), UTF-16 LE (FF FE)
// or UTF-16 BE (FE FF). A mark is dropped. Text in a single-byte or
// multi-byte code page (the ANSI code page of Windows) is read only when
// asked for, by a decoding the caller supplies: the reader only cuts it
// into lines, which every such code page allows, since none uses the
// bytes of "\n" and "\r" inside a character.
//
// A text is refused, with the line and column where it stands, when it is
// not in its encoding, when it holds a NUL (a plug-in receives its
// parameters as a NUL-terminated text, so a NUL would silently cut them
// short), or when a line runs longer than kLongestLine bytes. A NUL or an
// overlong line is refused as soon as its bytes arrive, so that a stream
// without line ends (a device of zeros) is refused after its first piece,
// not once memory runs out. Lines end as in TextPosition.h.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Messages.h"
#include "TemplateText.h"

namespace vxq::host {

enum class Encoding { kByMark, kUtf8, kUtf16Le, kUtf16Be, kCodePage };

// An encoding as --encoding names it: "utf-8", "utf-16le", "utf-16be",
// "utf-16" (LE unless a mark says BE), "ansi" (the system's ANSI code
// page, codePage 0), "cpNNN" or "NNN" (that code page); case does not
// matter. Nothing for any other name.
struct EncodingChoice {
  Encoding encoding = Encoding::kByMark;
  unsigned codePage = 0;  // for kCodePage: 0 is the ANSI code page
};
std::optional<EncodingChoice> ParseEncoding(std::u16string_view name);

// The longest line the reader takes, in bytes with its line end.
constexpr std::size_t kLongestLine = std::size_t{16} << 20;

// Decodes whole lines in a code page into `out`; false at bytes that are
// not of it.
using CodePageDecodeFn = std::function<bool(std::string_view bytes, std::u16string& out)>;

// A run of whole lines: `text` starts at the beginning of line
// `firstLine` and ends at the end of line `lastLine`.
struct Lines {
  std::u16string_view text;
  std::size_t firstLine = 1;
  std::size_t lastLine = 0;
};
// Takes a run; false stops the reading.
using LinesFn = std::function<bool(const Lines& lines)>;

class TemplateReader {
 public:
  explicit TemplateReader(EncodingChoice choice = {}, CodePageDecodeFn decodeCodePage = {});

  // Adds the next bytes of the template and hands `take` every run of
  // whole lines they complete. False when the text is refused (see
  // fault()) or when `take` said stop.
  bool Add(std::string_view bytes, const LinesFn& take);
  // The end of the template: hands `take` its last line.
  bool Finish(const LinesFn& take);

  // Why and where the text was refused.
  const std::optional<Unreadable>& fault() const { return fault_; }
  // The encoding read: the one asked for, or the one its mark told.
  Encoding encoding() const { return encoding_; }

 private:
  bool Sniff(bool atEnd);
  bool Scan(bool atEnd);
  bool Release(std::size_t end, const LinesFn& take);
  bool Decode(std::string_view bytes, std::u16string& out, std::size_t& bad) const;
  bool Refuse(std::size_t at, std::optional<Msg> why);
  std::size_t UnitSize() const;
  char16_t UnitAt(std::size_t offset) const;

  Encoding encoding_;
  CodePageDecodeFn decodeCodePage_;
  bool sniffed_ = false;
  std::string pending_;          // bytes of lines not yet handed out
  std::size_t pendingFrom_ = 0;  // offset of pending_ in the template
  std::size_t scanned_ = 0;      // bytes of pending_ checked for NULs and line ends
  std::size_t lastEnd_ = 0;      // one past the last line end found in pending_
  std::size_t line_ = 1;         // the line pending_ starts with
  std::u16string text_;
  std::optional<Unreadable> fault_;
};

// "the output ends after line 12 of SOURCE", or for no line "the output is
// empty: it ends before line 1 of SOURCE": the last message of an
// expansion that stops part way.
std::u16string WhereOutputEnds(std::u16string_view source, std::size_t linesWritten);

}  // namespace vxq::host
