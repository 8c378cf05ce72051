// A template read in pieces: the runs of lines it is handed out in, their
// numbering, each line out as soon as its line end has come, the encodings
// a byte-order mark tells, code pages read by their table, one line limit
// wherever the pieces fall, and refusals that come as soon as their bytes
// do, after the whole lines before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/TemplateReader.h"
#include "host/core/Utf8.h"

namespace vxq::host {
namespace {

using namespace std::string_literals;

struct Read {
  std::u16string text;
  std::vector<std::string> runs;  // "FIRST-LAST" per run
  std::string refusal;            // "LINE:COLUMN: WHY"
};

// Reads `bytes` in pieces of `piece` bytes.
Read ReadInPieces(const std::string& bytes, std::size_t piece, EncodingChoice choice = {},
                  CodePageTable table = {}) {
  Read read;
  TemplateReader reader(choice, std::move(table));
  const LinesFn take = [&](const Lines& lines) {
    read.text.append(lines.text);
    read.runs.push_back(std::to_string(lines.firstLine) + "-" + std::to_string(lines.lastLine));
    return true;
  };
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size(); at += piece)
    ok = reader.Add(std::string_view(bytes).substr(at, piece), take);
  if (ok) ok = reader.Finish(take);
  if (!ok) {
    const Unreadable& bad = *reader.fault();
    read.refusal = std::to_string(bad.position.line) + ":" + std::to_string(bad.position.column) +
                   ": " + EncodeUtf8(bad.why);
  }
  return read;
}

TEST(TemplateReader, HandsOutWholeLinesNumberedAsMessagesCountThem) {
  // LF, CRLF and a lone CR, with a CRLF cut between two pieces.
  const std::string bytes = "one\ntwo\r\nthree\rfour";
  for (std::size_t piece : {1u, 2u, 8u, 100u}) {
    const Read read = ReadInPieces(bytes, piece);
    EXPECT_EQ(read.text, u"one\ntwo\r\nthree\rfour") << piece;
    EXPECT_EQ(read.refusal, "") << piece;
    // The runs cover the lines one after the other, without gaps; only the
    // "\n" of a "\r\n" cut after its "\r" repeats the line it ends.
    std::size_t next = 1;
    for (const std::string& run : read.runs) {
      const std::size_t first = std::stoul(run.substr(0, run.find('-')));
      EXPECT_TRUE(first == next ||
                  (first + 1 == next && run == std::to_string(first) + "-" + std::to_string(first)))
          << piece << " " << run;
      next = std::stoul(run.substr(run.find('-') + 1)) + 1;
    }
    EXPECT_EQ(next, 5u) << piece;
  }
  EXPECT_EQ(ReadInPieces("a\r\nb", 2).runs, (std::vector<std::string>{"1-1", "1-1", "2-2"}));
  EXPECT_EQ(ReadInPieces("a\r", 1).runs, (std::vector<std::string>{"1-1"}));
}

TEST(TemplateReader, HandsOutEachLineAsSoonAsItsLineEndHasCome) {
  // Piece by piece, what each hands out: a first line too short to tell a
  // byte-order mark, a "\r" that may be followed by "\n", and the bytes
  // of a mark, which wait only while they can still be one.
  struct Case {
    EncodingChoice choice;
    std::vector<std::string> pieces;
    std::vector<std::u16string> out;  // after each piece
  };
  const Case cases[] = {
      {{}, {"a\n", "b\n"}, {u"a\n", u"b\n"}},
      {{}, {"\n", "b\n"}, {u"\n", u"b\n"}},
      {{}, {"a\r", "\nb\r", "c\n"}, {u"a\r", u"\nb\r", u"c\n"}},
      {{}, {"\xEF", "\xBB", "\xBF", "a\n"}, {u"", u"", u"", u"a\n"}},
      {{},
       {"\xFF",
        "\xFE"
        "a",
        "\0\n"s, "\0"s},
       {u"", u"", u"", u"a\n"}},
      {{Encoding::kUtf16, 0}, {"\xFE\xFF\0a\0\r"s, "\0\n"s}, {u"a\r", u"\n"}},
      {{Encoding::kUtf16Le, 0}, {"a\0\n"s, "\0"s}, {u"", u"a\n"}},
  };
  for (const Case& c : cases) {
    TemplateReader reader(c.choice);
    std::u16string out;
    const LinesFn take = [&](const Lines& lines) {
      out.append(lines.text);
      return true;
    };
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      out.clear();
      EXPECT_TRUE(reader.Add(c.pieces[i], take));
      EXPECT_EQ(EncodeUtf8(out), EncodeUtf8(c.out[i]))
          << testing::PrintToString(c.pieces) << " piece " << i;
    }
  }
}

// A table for the tests: code page 1251's ASCII, its "А" (0xC0) and its
// unassigned 0x98 as Windows reads it (U+0098); 0xE9 read as "i", as code
// page 20127 does; 932's unassigned 0xA0 as Windows reads it (U+F8F0), its
// lead byte 0x82 with "\u3042" (0x82 0xA0) and its lead byte 0xF0 with the
// first user-defined character (0xF0 0x40, U+E000).
CodePageTable TestTable() {
  CodePageTable table;
  table.number = 932;
  for (unsigned byte = 0; byte < 256; ++byte)
    table.bytes[byte] = byte < 0x80 ? static_cast<char16_t>(byte) : CodePageTable::kNoCharacter;
  table.bytes[0xC0] = u'\u0410';
  table.bytes[0x98] = u'\u0098';
  table.bytes[0xE9] = u'i';
  table.bytes[0x82] = CodePageTable::kLead;
  table.pairs.assign(65536, CodePageTable::kNoCharacter);
  table.bytes[0xA0] = u'\uF8F0';
  table.bytes[0xF0] = CodePageTable::kLead;
  table.pairs[0x82A0] = u'\u3042';
  table.pairs[0xF040] = u'\uE000';
  return table;
}

TEST(TemplateReader, ReadsACodePageByItsTableAndRefusesWhatIsNoCharacterOfIt) {
  struct Case {
    std::string bytes;
    std::u16string text;  // handed out
    std::string refusal;
  };
  const Case cases[] = {
      {"\xC0\x82\xA0\xF0\x40\r\n", u"\u0410\u3042\uE000\r\n", ""},
      // A lead byte before the line end begins no character: the line end
      // stays one, and the fault is the lead byte's.
      {"ok\na\x82\nb\n", u"ok\n", "2:2: not a character in code page 932 (byte 4)"},
      {"ab\x82", u"", "1:3: not a character in code page 932 (byte 2)"},
      {"\x82\x41\n", u"", "1:1: not a character in code page 932 (byte 0)"},
      // What the system reads some bytes as, but no character of the page.
      {"x\x98y\n", u"", "1:2: not a character in code page 932 (byte 1)"},
      {"caf\xE9\n", u"", "1:4: not a character in code page 932 (byte 3)"},
      {"\xA0\n", u"", "1:1: not a character in code page 932 (byte 0)"},
  };
  for (const Case& c : cases)
    for (std::size_t piece : {1u, 2u, 100u}) {
      const Read read = ReadInPieces(c.bytes, piece, {Encoding::kCodePage, 932}, TestTable());
      EXPECT_EQ(read.text, c.text) << testing::PrintToString(c.bytes) << " " << piece;
      EXPECT_EQ(read.refusal, c.refusal) << testing::PrintToString(c.bytes) << " " << piece;
    }
  EXPECT_TRUE(KeepsAscii(TestTable()));
  CodePageTable ebcdic = TestTable();
  ebcdic.bytes[0x0A] = u'\u008E';  // code page 37's 0x0A; its "\n" is 0x25
  EXPECT_FALSE(KeepsAscii(ebcdic));
}

// Reads `bytes`, cut into pieces at the offsets `cuts` (increasing).
Read ReadCutAt(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  Read read;
  TemplateReader reader;
  std::size_t lines = 0;
  const LinesFn take = [&](const Lines& run) {
    lines = run.lastLine;
    return true;
  };
  bool ok = true;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    if (ok && cut > from && cut < bytes.size())
      ok = reader.Add(std::string_view(bytes).substr(from, cut - from), take), from = cut;
  }
  if (ok) ok = reader.Add(std::string_view(bytes).substr(from), take);
  if (ok) ok = reader.Finish(take);
  read.runs.push_back(std::to_string(lines));
  if (!ok) {
    const Unreadable& bad = *reader.fault();
    read.refusal = std::to_string(bad.position.line) + ":" + std::to_string(bad.position.column) +
                   ": " + EncodeUtf8(bad.why);
  }
  return read;
}

TEST(TemplateReader, TakesLinesUpToTheLimitWhereverThePiecesEnd) {
  const std::string tooLong = "2:1: the line is longer than 16 MiB, the longest the host reads";
  struct Case {
    std::size_t length;  // of the second line, before its line end
    std::string end;     // none: the last line of the template
    bool taken;
  };
  const Case cases[] = {
      {kLongestLine, "\n", true},         {kLongestLine, "\r\n", true},
      {kLongestLine, "", true},           {kLongestLine + 1, "\n", false},
      {kLongestLine + 1001, "\n", false}, {kLongestLine + 1001, "", false},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        "short\n" + std::string(c.length, 'x') + c.end + (c.end.empty() ? "" : "z\n");
    const std::size_t lineEnd = 6 + c.length;
    // Whole; in 64 KiB pieces; cut just before, at and after the limit and
    // the line end.
    const std::vector<std::vector<std::size_t>> cutsList = {
        {},
        {6, lineEnd},
        {6 + kLongestLine - 1, 6 + kLongestLine, 6 + kLongestLine + 1, lineEnd + 1},
        {lineEnd - 1, lineEnd + 1, lineEnd + 2}};
    for (const std::vector<std::size_t>& cuts : cutsList) {
      const Read read = ReadCutAt(bytes, cuts);
      if (c.taken) {
        EXPECT_EQ(read.refusal, "") << c.length << testing::PrintToString(c.end);
        EXPECT_EQ(read.runs[0], c.end.empty() ? "2" : "3") << c.length;
      } else {
        EXPECT_EQ(read.refusal, tooLong) << c.length << testing::PrintToString(c.end);
        EXPECT_EQ(read.runs[0], "1") << c.length;
      }
    }
  }
  std::vector<std::size_t> pieces;
  for (std::size_t at = 65536; at < kLongestLine + 2000; at += 65536) pieces.push_back(at);
  EXPECT_EQ(ReadCutAt("short\n" + std::string(kLongestLine + 1001, 'x') + "\n", pieces).refusal,
            tooLong);
}

TEST(TemplateReader, ReadsTheEncodingsItsMarkTellsOrItIsAskedFor) {
  struct Case {
    std::string bytes;
    EncodingChoice choice;
    std::u16string text;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF\xD0\xAF\n", {}, u"\u042F\n"},                           // UTF-8, marked
      {"\xD0\xAF\n", {}, u"\u042F\n"},                                       // UTF-8, unmarked
      {"\xFF\xFE\x2F\x04\n\0\x3D\xD8\x00\xDE"s, {}, u"\u042F\n\U0001F600"},  // UTF-16 LE
      {"\xFE\xFF\x04\x2F\0\r\0\n"s, {}, u"\u042F\r\n"},                      // UTF-16 BE
      {"\x2F\x04\n\0"s, {Encoding::kUtf16Le, 0}, u"\u042F\n"},               // asked, unmarked
      {"\xFE\xFF\0a"s, {Encoding::kUtf16, 0}, u"a"},                         // utf-16, BE mark
      {"\xFF\xFE"
       "a\0"s,
       {Encoding::kUtf16, 0},
       u"a"},                                     // utf-16, LE mark
      {"a\0"s, {Encoding::kUtf16, 0}, u"a"},      // utf-16, no mark
      {"\xFF\xFEok", {Encoding::kUtf8, 0}, u""},  // asked UTF-8: the mark is no UTF-8
  };
  for (const Case& c : cases) {
    const Read read = ReadInPieces(c.bytes, 1, c.choice);
    if (c.text.empty()) {
      EXPECT_EQ(read.refusal, "1:1: invalid UTF-8 (byte 0)");
    } else {
      EXPECT_EQ(read.text, c.text) << testing::PrintToString(c.bytes);
      EXPECT_EQ(read.refusal, "") << testing::PrintToString(c.bytes);
    }
  }
}

TEST(TemplateReader, RefusesWhereTheFaultStandsAfterTheLinesBeforeIt) {
  struct Case {
    std::string bytes;
    std::u16string before;  // what was handed out
    std::string refusal;
  };
  const Case cases[] = {
      {"ok\nok\n\xD0\xAF\0"s, u"ok\nok\n", "3:2: the template contains a NUL character (byte 8)"},
      {"ok\r\n\xE4\xED\n", u"ok\r\n", "2:1: invalid UTF-8 (byte 4)"},  // code page 1251
      {"\xFF\xFEo\0\n\0\0\xDC"s, u"o\n", "2:1: invalid UTF-16: a lone surrogate (byte 6)"},
      {"\xFF\xFEo\0\n\0x"s, u"o\n", "2:1: the text ends in the middle of a UTF-16 unit (byte 6)"},
      {"\xFF\xFE\n\0x\0\0\0"s, u"\n", "2:2: the template contains a NUL character (byte 6)"},
  };
  for (const Case& c : cases) {
    const Read read = ReadInPieces(c.bytes, 3);
    EXPECT_EQ(read.text, c.before) << testing::PrintToString(c.bytes);
    EXPECT_EQ(read.refusal, c.refusal) << testing::PrintToString(c.bytes);
  }
}

TEST(TemplateReader, RefusesAStreamWithoutLineEndsEarly) {
  // Zeros, as from a device: refused at the first piece.
  TemplateReader zeros;
  const std::string piece(65536, '\0');
  const LinesFn none = [](const Lines&) { return true; };
  EXPECT_FALSE(zeros.Add(piece, none));
  EXPECT_EQ(EncodeUtf8(zeros.fault()->why), "the template contains a NUL character (byte 0)");

  // A line past the longest one taken, refused once it is that long.
  TemplateReader endless;
  const std::string letters(1 << 20, 'x');
  EXPECT_TRUE(endless.Add("short\n", none));
  std::size_t added = 0;
  while (endless.Add(letters, none)) added += letters.size();
  EXPECT_EQ(added, kLongestLine);
  EXPECT_EQ(endless.fault()->position.line, 2u);
  EXPECT_EQ(EncodeUtf8(endless.fault()->why),
            "the line is longer than 16 MiB, the longest the host reads");
}

TEST(TemplateReader, StopsWhenTheTakerSaysSo) {
  TemplateReader reader;
  int runs = 0;
  const LinesFn stop = [&](const Lines&) { return ++runs < 1; };
  EXPECT_FALSE(reader.Add("a\nb\n", stop));
  EXPECT_FALSE(reader.fault());
  EXPECT_EQ(runs, 1);
}

TEST(ParseEncoding, NamesAndCodePages) {
  EXPECT_EQ(ParseEncoding(u"UTF-8")->encoding, Encoding::kUtf8);
  EXPECT_EQ(ParseEncoding(u"utf-16le")->encoding, Encoding::kUtf16Le);
  EXPECT_EQ(ParseEncoding(u"UTF-16")->encoding, Encoding::kUtf16);
  EXPECT_EQ(ParseEncoding(u"ANSI")->encoding, Encoding::kCodePage);
  EXPECT_EQ(ParseEncoding(u"ansi")->codePage, 0u);
  EXPECT_EQ(ParseEncoding(u"cp1251")->codePage, 1251u);
  EXPECT_EQ(ParseEncoding(u"866")->codePage, 866u);
  EXPECT_EQ(ParseEncoding(u"65001")->encoding, Encoding::kUtf8);
  for (const std::u16string_view bad : {u"", u"cp", u"latin", u"cp0", u"99999999", u"12a"})
    EXPECT_FALSE(ParseEncoding(bad)) << EncodeUtf8(bad);
}

TEST(WhereOutputEnds, SaysTheLastLineWrittenOrThatThereIsNone) {
  EXPECT_EQ(WhereOutputEnds(u"t.txt", 12), u"the output ends after line 12 of t.txt");
  EXPECT_EQ(WhereOutputEnds(u"<stdin>", 0),
            u"the output is empty: the run stopped before line 1 of <stdin>");
}

}  // namespace
}  // namespace vxq::host
