// A check probe's command line, its channel, its records and the verdict
// on its rule, as they pass between the checker and the probe: arguments
// come back as they were given, only records with the key count, a record
// stays one line, and a probe's end is blamed on the last step it named.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ProbeRecords.h"
#include "ReportChannel.h"
#include "Utf8.h"

namespace vxqhost {
namespace {

TEST(QuoteArgument, QuotesWhatTheRunTimeWouldSplitOrUnquote) {
  const struct {
    std::u16string arg, quoted;
  } cases[] = {
      {u"ru-RU", u"ru-RU"},
      {u"C:\\plug-ins\\a.vxq", u"C:\\plug-ins\\a.vxq"},  // backslashes alone stay as they are
      {u"", u"\"\""},                                    // an empty argument is still one
      {u"C:\\Мои проекты\\a.vxq", u"\"C:\\Мои проекты\\a.vxq\""},
      {u"tab\there", u"\"tab\there\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},            // backslashes before a quote are doubled
      {u"C:\\my dir\\", u"\"C:\\my dir\\\\\""},  // ... and before the closing quote
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.arg), c.quoted);
}

TEST(ReportChannel, ReadsBackWhatItWritesAndNothingMalformed) {
  const ReportChannel written{412, "0123456789ABCDEF0123456789ABCDEF"};
  const std::u16string text = ReportChannelText(written);
  EXPECT_EQ(text, u"412 0123456789ABCDEF0123456789ABCDEF");
  const std::optional<ReportChannel> read = ParseReportChannel(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->handle, 412u);
  EXPECT_EQ(read->key, written.key);

  for (const std::u16string bad : {
           u"", u"412",
           u" 0123456789ABCDEF0123456789ABCDEF",     // no handle
           u"41x 0123456789ABCDEF0123456789ABCDEF",  // not decimal
           u"412 0123456789ABCDEF0123456789ABCDE",   // a digit short
           u"412 0123456789ABCDEF0123456789ABCDEF0",
           u"412 0123456789abcdef0123456789ABCDEF",  // the key is upper case
       })
    EXPECT_FALSE(ParseReportChannel(bad).has_value()) << vxq::host::EncodeUtf8(bad);
}

TEST(EnvironmentWith, ReplacesTheEntriesOfTheNamesItAddsAndKeepsTheRest) {
  using namespace std::string_literals;
  const std::u16string current =
      u"PATH=C:\\Windows\0VXQ_REPORT=old\0VXQ_REPORTS=kept\0=C:=C:\\\0\0"s;
  EXPECT_EQ(
      EnvironmentWith(current, {u"VXQ_REPORT=12 AB", u"_NO_DEBUG_HEAP=1"}),
      u"PATH=C:\\Windows\0VXQ_REPORTS=kept\0=C:=C:\\\0VXQ_REPORT=12 AB\0_NO_DEBUG_HEAP=1\0\0"s);
  EXPECT_EQ(EnvironmentWith({}, {u"A=1"}), u"A=1\0\0"s);
  EXPECT_EQ(EnvironmentWith(u"\0"s, {}), u"\0"s);
}

TEST(RecordFilter, KeepsTheKeyedLinesWhicheverWayTheBytesArrive) {
  const std::string stream =
      "KEY step one\n"
      "plug-in: KEY fail forged\n"  // the key inside a line is no record
      "KE\n"                        // a line cut short of the key
      "KEY fail two\r\n"
      "KEX step forged\n"
      "KEY end";  // the last line without its line end
  const std::vector<std::string> wanted = {"step one", "fail two\r", "end"};
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
    std::vector<std::string> records;
    RecordFilter filter("KEY ", records, 1 << 20);
    for (std::size_t at = 0; at < stream.size(); at += piece)
      filter.Feed(stream.data() + at, std::min(piece, stream.size() - at));
    filter.Finish();
    EXPECT_EQ(records, wanted) << "in pieces of " << piece;
  }
}

TEST(RecordFilter, DropsRecordsPastItsLimit) {
  std::vector<std::string> records;
  // 13 bytes: "K first" and "K more" with their keys, not the line between.
  RecordFilter filter("K ", records, 13);
  const std::string stream = "K first\nK far too long\nK more\n";
  filter.Feed(stream.data(), stream.size());
  filter.Finish();
  EXPECT_EQ(records, (std::vector<std::string>{"first", "more"}));
}

TEST(ProbeRecords, ARecordIsOneLineAndReadsBackAsItsParts) {
  EXPECT_EQ(ProbeRecord("K ", "end"), "K end\n");
  EXPECT_EQ(ProbeRecord("K ", "fail", "two\nlines\r"), "K fail two lines \n");

  const ProbeReport report = ReadProbeRecords(
      {"step loading the module", "fail a", "step VXQ_Process(\"x y\")", "fail b", "untried"},
      "starting the probe");
  EXPECT_EQ(report.lastStep, "VXQ_Process(\"x y\")");
  EXPECT_EQ(report.failures, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(report.untried);
  EXPECT_FALSE(report.ended);
  EXPECT_EQ(ReadProbeRecords({}, "starting the probe").lastStep, "starting the probe");
  EXPECT_TRUE(ReadProbeRecords({"end"}, {}).ended);
}

// How a probe ran: its records, its exit status, the exception that ended
// it, where, whether it was ended for hanging.
ChildRun Ran(std::vector<std::string> records, std::uint32_t exitCode, std::uint32_t crash = 0,
             bool elsewhere = false, bool timedOut = false) {
  ChildRun run;
  run.records = std::move(records);
  run.exitCode = exitCode;
  run.crash = crash;
  run.crashedElsewhere = elsewhere;
  run.timedOut = timedOut;
  return run;
}

TEST(JudgeProbe, BlamesTheLastStepForHowTheProbeEnded) {
  const std::vector<std::string> working = {"step loading the module", "step VXQ_Process(\"x\")"};
  ChildRun unstarted;
  unstarted.startError = u"cannot start the probe";
  const struct {
    ChildRun run;
    bool passed;
    std::string reasons;  // joined by "|"
  } cases[] = {
      {Ran({"step loading the module", "end"}, 0), true, ""},
      {Ran({"step a", "fail it answered 0", "end"}, 1), false, "it answered 0"},
      {Ran(working, 0xC0000005, 0xC0000005), false,
       "VXQ_Process(\"x\") crashed (exception 0xC0000005)"},
      {Ran(working, 0xC0000005, 0xC0000005, true), false,
       "a thread of the plug-in crashed during VXQ_Process(\"x\") (exception 0xC0000005)"},
      {Ran(working, 1, 0, false, true), false, "VXQ_Process(\"x\") did not return within 7 s"},
      // Without its "end" record a probe was ended by the plug-in, status 0 or not.
      {Ran(working, 0), false, "VXQ_Process(\"x\") ended the process (status 0x00000000)"},
      {Ran({}, 0xC0000135), false, "starting the probe ended the process (status 0xC0000135)"},
      {Ran({"step a", "end"}, 1), false,
       "the process ended with status 0x00000001 after the rule's work"},
      {Ran({"step a", "fail f\xFF", "end"}, 0), false,
       "f\\xFF|the process ended with status 0x00000000 after the rule's work"},
      {unstarted, false, "cannot start the probe"},
  };
  for (const auto& c : cases) {
    const Verdict verdict = JudgeProbe(c.run, 7);
    std::string reasons;
    for (const std::u16string& reason : verdict.reasons)
      reasons += (reasons.empty() ? "" : "|") + vxq::host::EncodeUtf8(reason);
    EXPECT_EQ(verdict.passed, c.passed) << reasons;
    EXPECT_EQ(reasons, c.reasons);
  }
  EXPECT_TRUE(JudgeProbe(Ran({"untried", "end"}, 0), 7).untried);
}

}  // namespace
}  // namespace vxqhost
