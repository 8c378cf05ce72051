#include "vxqhost/core/RecordRing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vxq::host {
namespace {

// A ring with its counts, as the shared memory holds them.
template <std::uint32_t Size>
struct Memory {
  RingCounts counts{};
  char bytes[Size]{};
  RecordRing Ring() { return RecordRing(&counts, bytes, Size); }
};

TEST(RecordRing, RecordsComeOutInOrderWithTheirStreamsAcrossTheWrap) {
  Memory<64> memory;
  RecordRing writer = memory.Ring(), reader = memory.Ring();
  ASSERT_EQ(writer.MaxRecord(), 28u);
  RingStream stream{};
  std::string bytes;
  // Records of 1 to 28 bytes, each stream in turn, so that headers and
  // texts land across the ring's end again and again.
  for (std::size_t length = 1; length <= 28; ++length) {
    const std::string first(length, static_cast<char>('a' + length % 26));
    const std::string second = "#" + std::to_string(length);
    ASSERT_TRUE(writer.Put(RingStream::kErrors, first));
    ASSERT_TRUE(writer.Put(RingStream::kOutput, second));
    ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
    EXPECT_EQ(stream, RingStream::kErrors);
    EXPECT_EQ(bytes, first);
    ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
    EXPECT_EQ(stream, RingStream::kOutput);
    EXPECT_EQ(bytes, second);
    EXPECT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kNone);
    EXPECT_EQ(reader.Pending(), 0u);
  }
}

TEST(RecordRing, AFullRingTakesNothingUntilTheReaderMakesRoom) {
  Memory<64> memory;
  RecordRing writer = memory.Ring(), reader = memory.Ring();
  const std::string text(28, 'x');
  ASSERT_TRUE(writer.Put(RingStream::kOutput, text));
  ASSERT_TRUE(writer.Put(RingStream::kOutput, text));
  EXPECT_FALSE(writer.Put(RingStream::kOutput, "y"));
  EXPECT_FALSE(writer.Put(RingStream::kOutput, std::string(29, 'z')));  // never fits
  EXPECT_FALSE(writer.WaitingForRoom(1));
  EXPECT_TRUE(reader.WriterWaiting());
  RingStream stream{};
  std::string bytes;
  ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
  EXPECT_TRUE(writer.WaitingForRoom(28));
  writer.StopWaiting();
  EXPECT_FALSE(reader.WriterWaiting());
  EXPECT_TRUE(writer.Put(RingStream::kErrors, "y"));
  EXPECT_TRUE(writer.Put(RingStream::kOutput, ""));  // nothing to write: no record
  ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
  EXPECT_EQ(bytes, text);
  ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
  EXPECT_EQ(bytes, "y");
  EXPECT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kNone);
}

// What the writer's side may have done to the shared memory: the reader,
// which has read one record of 2 bytes, finds the counts or the next
// record's header thus.
TEST(RecordRing, CountsAndLengthsThatMakeNoSenseBreakTheRingForGood) {
  constexpr std::uint32_t kAt = 6;  // where the reader is
  struct Case {
    const char* what;
    std::uint32_t written;  // the count of bytes written
    std::uint32_t header;   // the next record's header
  } cases[] = {
      {"more written than the ring holds", kAt + 65, 1},
      {"less than a header written", kAt + 3, 1},
      {"a record longer than what was written", kAt + 8, 5},
      {"a record longer than any", kAt + 64, 29},
      {"an empty record", kAt + 4, 0},
      {"the count written moved back", kAt - 2, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Memory<64> memory;
    RecordRing reader = memory.Ring();
    RingStream stream{};
    std::string bytes;
    ASSERT_TRUE(memory.Ring().Put(RingStream::kOutput, "ok"));
    ASSERT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kRecord);
    memory.counts.written = test.written;
    std::memcpy(memory.bytes + kAt, &test.header, sizeof test.header);
    EXPECT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kBroken);
    memory.counts.written = kAt;  // nothing pending: broken all the same
    EXPECT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kBroken);
  }
}

TEST(RecordRing, AWriterAndAReaderOnTwoThreadsLoseNothing) {
  Memory<256> memory;
  RecordRing writer = memory.Ring(), reader = memory.Ring();
  constexpr int kRecords = 20000;
  std::thread writing([&] {
    for (int i = 0; i < kRecords; ++i) {
      const std::string text =
          std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), '.');
      while (!writer.Put(i % 3 == 0 ? RingStream::kErrors : RingStream::kOutput, text))
        std::this_thread::yield();
    }
  });
  RingStream stream{};
  std::string bytes;
  for (int i = 0; i < kRecords;) {
    const RecordRing::Taken taken = reader.Take(stream, bytes);
    ASSERT_NE(taken, RecordRing::Taken::kBroken);
    if (taken == RecordRing::Taken::kNone) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(bytes, std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), '.'));
    ASSERT_EQ(stream, i % 3 == 0 ? RingStream::kErrors : RingStream::kOutput);
    ++i;
  }
  writing.join();
  EXPECT_EQ(reader.Take(stream, bytes), RecordRing::Taken::kNone);
}

}  // namespace
}  // namespace vxq::host
