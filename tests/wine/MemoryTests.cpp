// Who owns the answer blocks: VXQ_FreeProcess_OutData gives back the block
// of a record VXQ_Process answered and ignores everything else, so a host
// that hands every record back runs in constant memory, and one that never
// does keeps every answer it was given until the module is unloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "host/win32/FixedClock_win32.h"

namespace vxqtest {
namespace {

const wchar_t kParams[] = L"19.08.1983#days";
const wchar_t kAnswer[] = L"8749 \u0434\u043d\u0435\u0439";  // "8749 дней"

class AnswerBlocks : public testing::Test {
 protected:
  void SetUp() override {
    plugin_ = LoadTestedPlugin();
    vxq::host::SetFixedTime(kSampleDay);
  }
  void TearDown() override { UnloadTestedPlugin(plugin_); }

  VXQ_ProcessData Answer() {
    VXQ_ProcessData data{8, nullptr};
    EXPECT_EQ(
        plugin_.plugin.Process(reinterpret_cast<const VXQ_WideChar*>(kParams), nullptr, &data),
        VXQ_OK);
    return data;
  }

  TestedPlugin plugin_;
};

TEST_F(AnswerBlocks, FreeReleasesOnceAndClearsTheField) {
  const SIZE_T baseline = BusyBlocks(plugin_.heap).blocks;
  VXQ_ProcessData data = Answer();
  EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, baseline + 1);
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&data), VXQ_OK);
  EXPECT_EQ(data.OutData, nullptr);
  EXPECT_EQ(data.Size, 8);
  EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, baseline);
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&data), VXQ_OK);  // given twice
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(nullptr), VXQ_OK);
}

TEST_F(AnswerBlocks, FreeIgnoresWhatIsNotALiveBlockOfItsHeap) {
  const SIZE_T baseline = BusyBlocks(plugin_.heap).blocks;

  // Another size: the record is not one VXQ_Process filled.
  VXQ_ProcessData data = Answer();
  VXQ_WideChar* const block = data.OutData;
  data.Size = 12;
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&data), VXQ_OK);
  EXPECT_EQ(data.OutData, block);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(block), kAnswer);

  // A copy of the record handed back after the original: the block is gone.
  data.Size = 8;
  VXQ_ProcessData copy = data;
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&data), VXQ_OK);
  EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, baseline);
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&copy), VXQ_OK);
  EXPECT_EQ(copy.OutData, block) << "a dead block is not the plug-in's to clear";
  EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, baseline);

  // The host's own memory: on its stack and in the process heap.
  wchar_t hostText[] = L"host";
  VXQ_ProcessData foreign{8, reinterpret_cast<VXQ_WideChar*>(hostText)};
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&foreign), VXQ_OK);
  EXPECT_EQ(foreign.OutData, reinterpret_cast<VXQ_WideChar*>(hostText));
  void* processBlock = HeapAlloc(GetProcessHeap(), 0, 32);
  foreign.OutData = static_cast<VXQ_WideChar*>(processBlock);
  EXPECT_EQ(plugin_.plugin.FreeProcessOutData(&foreign), VXQ_OK);
  EXPECT_EQ(foreign.OutData, processBlock);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, processBlock)) << "the host's block was freed";
}

TEST_F(AnswerBlocks, HandingEveryRecordBackKeepsMemoryConstant) {
  VXQ_ProcessData first = Answer();
  plugin_.plugin.FreeProcessOutData(&first);
  const HeapUse settled = BusyBlocks(plugin_.heap);
  for (int i = 0; i < 20000; ++i) {
    VXQ_ProcessData data = Answer();
    plugin_.plugin.FreeProcessOutData(&data);
  }
  const HeapUse after = BusyBlocks(plugin_.heap);
  EXPECT_EQ(after.blocks, settled.blocks);
  EXPECT_EQ(after.bytes, settled.bytes);
}

TEST_F(AnswerBlocks, NeverHandingBackLosesNoAnswer) {
  std::vector<const wchar_t*> answers;
  for (int i = 0; i < 5000; ++i)
    answers.push_back(reinterpret_cast<const wchar_t*>(Answer().OutData));
  for (const wchar_t* answer : answers) ASSERT_STREQ(answer, kAnswer);
  // They all go with the heap when the module is unloaded.
}

}  // namespace
}  // namespace vxqtest
