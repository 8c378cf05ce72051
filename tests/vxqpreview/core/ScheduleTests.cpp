// The pause before an expansion and the replacing of runs, driven by a
// clock of the test's own.
#include <gtest/gtest.h>

#include "vxqpreview/core/Schedule.h"

namespace vxq::preview {
namespace {

TEST(Schedule, ARunStartsOnlyAfterAPauseWithNoFurtherChange) {
  Schedule s;
  EXPECT_FALSE(s.Wait(0));  // nothing changed, nothing to run
  EXPECT_FALSE(s.Start(1000));
  EXPECT_FALSE(s.Changed(1000));
  EXPECT_EQ(s.Wait(1000), kPause);
  EXPECT_FALSE(s.Start(1000 + kPause - 1));
  // Typing on: each key starts the pause again.
  EXPECT_FALSE(s.Changed(1200));
  EXPECT_FALSE(s.Start(1000 + kPause));
  EXPECT_EQ(s.Wait(1300), 200u);
  const auto run = s.Start(1200 + kPause);
  ASSERT_TRUE(run);
  EXPECT_EQ(s.Running(), *run);
  EXPECT_TRUE(s.Shows(*run));
  EXPECT_FALSE(s.Wait(1600));
  EXPECT_FALSE(s.Start(5000));  // one run per pause
  s.Ended(*run);
  EXPECT_EQ(s.Running(), 0u);
  EXPECT_FALSE(s.Shows(*run));
  // A late timer (the window was busy) starts the run at once.
  s.Changed(10000);
  EXPECT_EQ(s.Wait(20000), 0u);
  EXPECT_TRUE(s.Start(20000));
}

TEST(Schedule, ANewerChangeReplacesTheRunUnderWayAndDropsItsResults) {
  Schedule s;
  s.Changed(0);
  const RunNumber first = *s.Start(kPause);
  // A change while it runs: it is to be ended now, and nothing it still
  // reports shows, not even once it says it ended.
  EXPECT_EQ(s.Changed(kPause + 50), first);
  EXPECT_FALSE(s.Shows(first));
  s.Ended(first);
  const RunNumber second = *s.Start(2 * kPause + 50);
  EXPECT_NE(second, first);
  EXPECT_TRUE(s.Shows(second));
  EXPECT_FALSE(s.Shows(first));
  // The old run's end does not end the new one.
  s.Ended(first);
  EXPECT_EQ(s.Running(), second);
  // A change in the pause replaces nothing that runs: none does.
  s.Ended(second);
  EXPECT_FALSE(s.Changed(5000));
  EXPECT_FALSE(s.Changed(5100));
  // While a change waits, the run it will replace shows nothing either.
  const RunNumber third = *s.Start(5100 + kPause);
  EXPECT_EQ(s.Changed(6000), third);
  EXPECT_FALSE(s.Shows(third));
  EXPECT_FALSE(s.Shows(0));
}

}  // namespace
}  // namespace vxq::preview
