// A template read in pieces: the runs of lines it is handed out in, their
// numbering, the encodings a byte-order mark tells, and refusals that come
// as soon as their bytes do, after the whole lines before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateReader.h"
#include "Utf8.h"

namespace vxq::host {
namespace {

using namespace std::string_literals;

struct Read {
  std::u16string text;
  std::vector<std::string> runs;  // "FIRST-LAST" per run
  std::string refusal;            // "LINE:COLUMN: WHY"
};

// Reads `bytes` in pieces of `piece` bytes.
Read ReadInPieces(const std::string& bytes, std::size_t piece, EncodingChoice choice = {}) {
  Read read;
  TemplateReader reader(choice);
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
    // The runs cover the lines one after the other, without gaps.
    std::size_t next = 1;
    for (const std::string& run : read.runs) {
      EXPECT_EQ(run.substr(0, run.find('-')), std::to_string(next)) << piece;
      next = std::stoul(run.substr(run.find('-') + 1)) + 1;
    }
    EXPECT_EQ(next, 5u) << piece;
  }
  EXPECT_EQ(ReadInPieces("a\r\nb", 2).runs, (std::vector<std::string>{"1-1", "2-2"}));
  EXPECT_EQ(ReadInPieces("a\r", 1).runs, (std::vector<std::string>{"1-1"}));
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
