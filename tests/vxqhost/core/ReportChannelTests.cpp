// A check probe's command line, its channel, its records and the verdict
// on its rule, as they pass between the checker and the probe: arguments
// come back as they were given, only records with the key count, a record
// stays one line, and a probe's end is blamed on the last step it named.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/core/Utf8.h"
#include "vxqhost/core/ProbeRecords.h"
#include "vxqhost/core/ReportChannel.h"

namespace vxq::host {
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
    EXPECT_FALSE(ParseReportChannel(bad).has_value()) << EncodeUtf8(bad);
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

// What a probe's debugger saw: its signals, the modules mapped and unloaded.
Witnessed Signal(std::uint32_t steps) {
  Witnessed seen;
  seen.steps = steps;
  return seen;
}
Witnessed End(std::uint32_t steps, std::uint32_t faults) {
  Witnessed seen = Signal(steps);
  seen.signal = SignalKind::kEnd;
  seen.faults = faults;
  return seen;
}
constexpr FileId kPlugin{7, 42};
Witnessed Mapped(std::uint32_t base, FileId file = kPlugin) {
  Witnessed seen;
  seen.kind = Witnessed::Kind::kLoaded;
  seen.base = base;
  seen.file = file;
  return seen;
}
Witnessed Unloaded(std::uint32_t base) {
  Witnessed seen;
  seen.kind = Witnessed::Kind::kUnloaded;
  seen.base = base;
  return seen;
}

// A probe's whole work as its debugger sees it: the first step maps the
// plug-in, the last unloads it, then the end.
std::vector<Witnessed> Worked(std::uint32_t steps, std::uint32_t faults) {
  std::vector<Witnessed> seen = {Signal(1), Mapped(0x10000000)};
  for (std::uint32_t step = 2; step <= steps; ++step) seen.push_back(Signal(step));
  seen.push_back(Unloaded(0x10000000));
  seen.push_back(End(steps, faults));
  return seen;
}

// How a probe ran: its records, what its debugger saw, its exit status,
// the exception that ended it, where, whether it was ended for hanging.
ChildRun Ran(std::vector<std::string> records, std::vector<Witnessed> witnessed,
             std::uint32_t exitCode, std::uint32_t crash = 0, bool elsewhere = false,
             bool timedOut = false) {
  ChildRun run;
  run.records = std::move(records);
  run.witnessed = std::move(witnessed);
  run.exitCode = exitCode;
  run.crash = crash;
  run.crashedElsewhere = elsewhere;
  run.timedOut = timedOut;
  return run;
}

TEST(JudgeProbe, BlamesTheLastStepForHowTheProbeEnded) {
  const std::vector<std::string> working = {"step loading the module", "step VXQ_Process(\"x\")"};
  const std::vector<Witnessed> inCall = {Signal(1), Mapped(0x10000000), Signal(2)};
  const std::vector<std::string> done = {"step loading the module", "step VXQ_Process(\"x\")",
                                         "step unloading the module", "end"};
  ChildRun unstarted;
  unstarted.startError = u"cannot start the probe";
  const struct {
    ChildRun run;
    bool passed;
    std::string reasons;  // joined by "|"
  } cases[] = {
      {Ran(done, Worked(3, 0), 0), true, ""},
      {Ran({"step a", "fail it answered 0", "step u", "end"}, Worked(2, 1), 1), false,
       "it answered 0"},
      {Ran(working, inCall, 0xC0000005, 0xC0000005), false,
       "VXQ_Process(\"x\") crashed (exception 0xC0000005)"},
      {Ran(working, inCall, 0xC0000005, 0xC0000005, true), false,
       "a thread of the plug-in crashed during VXQ_Process(\"x\") (exception 0xC0000005)"},
      {Ran(working, inCall, 1, 0, false, true), false,
       "VXQ_Process(\"x\") did not return within 7 s"},
      // Without the end its debugger saw a probe was ended by the plug-in,
      // status 0 or not.
      {Ran(working, inCall, 0), false, "VXQ_Process(\"x\") ended the process (status 0x00000000)"},
      {Ran({}, {}, 0xC0000135), false, "starting the probe ended the process (status 0xC0000135)"},
      {Ran({"step a", "step u", "end"}, Worked(2, 0), 1), false,
       "the process ended with status 0x00000001 after the rule's work"},
      {Ran({"step a", "fail f\xFF", "step u", "end"}, Worked(2, 1), 0), false,
       "f\\xFF|the process ended with status 0x00000000 after the rule's work"},
      {unstarted, false, "cannot start the probe"},
      // A plug-in that writes the end on the probe's channel as it loads and
      // ends the process: blamed on the loading, the step the debugger saw.
      {Ran({"step loading the module", "end"}, {Signal(1), Mapped(0x10000000)}, 0), false,
       "loading the module ended the process (status 0x00000000)"},
      // Records the probe did not make, or made and never delivered.
      {Ran({"step a", "step b", "step u", "end"}, Worked(2, 0), 0), false,
       "the probe's report is not what its debugger saw it do: the plug-in wrote on the probe's "
       "channel or kept records off it"},
      {Ran({"step a", "step u", "end"}, Worked(2, 1), 1), false,
       "the probe's report is not what its debugger saw it do: the plug-in wrote on the probe's "
       "channel or kept records off it"},
      {Ran({"step a", "step u", "end"},
           {Signal(1), Mapped(0x20000000, FileId{7, 43}), Signal(2), Unloaded(0x20000000),
            End(2, 0)},
           0),
       false,
       "the probe's report is not what its debugger saw it do: the plug-in wrote on the probe's "
       "channel or kept records off it"},
      // Unloaded in the middle of the rule, or never: not by the last step.
      {Ran({"step a", "step b", "step u", "end"},
           {Signal(1), Mapped(0x10000000), Signal(2), Unloaded(0x10000000), Signal(3), End(3, 0)},
           0),
       false, "the module stayed loaded after FreeLibrary returned"},
      // A module that does not load: nothing mapped is needed.
      {Ran({"step loading the module", "fail does not load", "end"}, {Signal(1), End(1, 1)}, 1),
       false, "does not load"},
  };
  for (const auto& c : cases) {
    const Verdict verdict = JudgeProbe(c.run, 7, kPlugin);
    std::string reasons;
    for (const std::u16string& reason : verdict.reasons)
      reasons += (reasons.empty() ? "" : "|") + EncodeUtf8(reason);
    EXPECT_EQ(verdict.passed, c.passed) << reasons;
    EXPECT_EQ(reasons, c.reasons);
  }
  EXPECT_TRUE(JudgeProbe(Ran({"untried", "step u", "end"}, Worked(1, 0), 0), 7, kPlugin).untried);
}

}  // namespace
}  // namespace vxq::host
