// A template read as it arrives: its bytes, in pieces of any size, become
// runs of whole lines of text, so that a template of any length is
// expanded with memory for its longest line only (a macro never spans
// lines). A line goes out as soon as its line end has arrived, so that a
// program that talks to the host through a pipe line by line gets each
// answer before it writes the next line. Portable: no <windows.h>.
//
// The encoding is the one asked for, or, by default, told by the
// byte-order mark: UTF-8 (the mark EF BB BF, or none), UTF-16 LE (FF FE)
// or UTF-16 BE (FE FF). A mark is dropped; the reader waits for the bytes
// of one only while those that came could still be one. Text in a code
// page of one or two bytes a character (the ANSI code pages of Windows,
// the OEM ones) is read only when asked for, by the table of its
// characters the caller supplies (CodePageTable): the reader cuts it into
// lines, which such a code page allows when it keeps ASCII as it is, since
// none then uses the bytes of "\n" and "\r" inside a character.
//
// A text is refused, with the line and column where it stands, when it is
// not in its encoding (in a code page: a byte or pair of bytes that is no
// character of it), when it holds a NUL (a plug-in receives its
// parameters as a NUL-terminated text, so a NUL would silently cut them
// short), or when a line runs longer than kLongestLine bytes. A NUL or an
// overlong line is refused as soon as its bytes arrive, so that a stream
// without line ends (a device of zeros) is refused after its first piece,
// not once memory runs out. Lines end as in TextPosition.h.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Messages.h"
#include "host/core/TextPosition.h"

namespace vxq::host {

// Where and why a template cannot be read.
struct Unreadable {
  TextPosition position;
  std::u16string why;    // "not UTF-8 (byte 3)", "a NUL character (byte 12)"
  bool notUtf8 = false;  // read as UTF-8, and not UTF-8
};

// kUtf16 is UTF-16 in the order its mark tells, little-endian without one.
enum class Encoding { kByMark, kUtf8, kUtf16, kUtf16Le, kUtf16Be, kCodePage };

// An encoding as --encoding names it: "utf-8", "utf-16" (LE unless a mark
// says BE), "utf-16le", "utf-16be", "ansi" (the system's ANSI code page,
// codePage 0), "cpNNN" or "NNN" (that code page); case does not matter.
// Nothing for any other name.
struct EncodingChoice {
  Encoding encoding = Encoding::kByMark;
  unsigned codePage = 0;  // for kCodePage: 0 is the ANSI code page
};
std::optional<EncodingChoice> ParseEncoding(std::u16string_view name);

// The longest line the reader takes, in bytes before its line end: one
// limit, wherever the pieces the bytes come in begin and end.
constexpr std::size_t kLongestLine = std::size_t{16} << 20;

// A code page of one or two bytes a character, as the system reads it
// (filled in by the caller: the Win32 layer asks MultiByteToWideChar,
// byte by byte and pair by pair, refusing what is no character).
struct CodePageTable {
  // U+FFFE and U+FFFF are noncharacters, which no code page maps a byte to.
  static constexpr char16_t kLead = 0xFFFE;         // the first byte of two
  static constexpr char16_t kNoCharacter = 0xFFFF;  // begins no character
  unsigned number = 0;                              // as messages name it: 1251
  // Each byte alone: its character, kLead or kNoCharacter.
  std::array<char16_t, 256> bytes{};
  // The character of a lead byte and the byte after it, at lead * 256 +
  // next, or kNoCharacter; empty when the code page has no lead bytes.
  std::vector<char16_t> pairs;
};

// Whether the reader can cut text in `table`'s code page into lines: each
// byte below 0x80 is its ASCII character alone. (EBCDIC code pages are
// not, nor any whose "\n" is another byte.)
bool KeepsAscii(const CodePageTable& table);

// Appends the text of `bytes` in `table`'s code page to `out`. False at
// the first byte that begins no character, `bad` its offset; `out` then
// holds the text before it. Beyond what the table refuses, a character
// below U+00A0 (ASCII or a C1 control) is taken only as the one ASCII byte
// that is that character, and a byte alone is never a character of the
// Private Use Area: Windows reads some bytes a code page leaves unassigned
// as the C1 control of the same number (0x98 in 1251, even with
// MB_ERR_INVALID_CHARS, under Wine 8 too) or as a Private Use character
// (0xA0 in 932, 0xDB in 874; Wine 8 refuses these itself), and code page
// 20127 reads 0xE9 as "i" (Wine 8 with the flag too), none of them a
// character of the code page. (Pairs of bytes in the Private Use Area are
// characters: 932's user-defined ones, 0xF040 on.)
bool DecodeCodePage(const CodePageTable& table, std::string_view bytes, std::u16string& out,
                    std::size_t& bad);

// A run of whole lines: `text` starts at the beginning of line
// `firstLine` and ends at the end of line `lastLine`. A "\r" at the end
// of the bytes that came goes out as the line end it is at once; when the
// next byte is "\n", that "\n" follows as a run of its own, its text
// "\n" and both its lines the line it ends.
struct Lines {
  std::u16string_view text;
  std::size_t firstLine = 1;
  std::size_t lastLine = 0;
};
// Takes a run; false stops the reading.
using LinesFn = std::function<bool(const Lines& lines)>;

class TemplateReader {
 public:
  // `codePage` is read for Encoding::kCodePage (it must keep ASCII).
  explicit TemplateReader(EncodingChoice choice = {}, CodePageTable codePage = {});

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
  enum class Stop { kNone, kNul, kTooLong };
  bool Sniff(bool atEnd);
  bool TakeLineFeedAfterCr(const LinesFn& take);
  Stop Scan();
  bool Go(bool atEnd, const LinesFn& take);
  bool Release(std::size_t end, const LinesFn& take);
  bool Decode(std::string_view bytes, std::u16string& out, std::size_t& bad) const;
  bool Refuse(std::size_t at, std::optional<Msg> why);
  std::size_t UnitSize() const;
  char16_t UnitAt(std::size_t offset) const;

  Encoding encoding_;
  CodePageTable codePage_;
  bool sniffed_ = false;
  std::string pending_;          // bytes of lines not yet handed out
  std::size_t pendingFrom_ = 0;  // offset of pending_ in the template
  std::size_t scanned_ = 0;      // bytes of pending_ checked for NULs and line ends
  std::size_t lastEnd_ = 0;      // one past the last line end found in pending_
  std::size_t line_ = 1;         // the line pending_ starts with
  bool afterCr_ = false;         // the last run handed out ended in "\r"
  std::u16string text_;
  std::optional<Unreadable> fault_;
};

// "the output ends after line 12 of SOURCE", or for no line "the output is
// empty: it ends before line 1 of SOURCE": the last message of an
// expansion that stops part way.
std::u16string WhereOutputEnds(std::u16string_view source, std::size_t linesWritten);

}  // namespace vxq::host
