// Read exact and write exact on the fake port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "target_frames.h"
#include "transfer.h"
#include "zvp_fake_fixture.h"

namespace zvp::testing {
namespace {

using TransferTest = OpenFakeLink;

// With hunting on, the two bytes before 0x1B are dropped and the count of three starts at the 0x1B
// itself, so the buffer ends up holding 1B 03 04.
TEST_F(TransferTest, EscHuntDropsBytesBeforeEscAndCountsFromIt) {
  port_.Feed(FromHex("01 02 1B 03 04"));
  uint8_t buffer[3] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(buffer, 3, &got, true));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(ToHex(buffer, 3), "1B 03 04");
}

// Without hunting, the first three bytes that arrive fill the buffer, leading noise included.
TEST_F(TransferTest, WithoutHuntNoiseIsTakenAsData) {
  port_.Feed(FromHex("01 02 1B"));
  uint8_t buffer[3] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(buffer, 3, &got, false));
  EXPECT_EQ(ToHex(buffer, 3), "01 02 1B");
}

TEST_F(TransferTest, PiecesAreGatheredUntilTheCountIsReached) {
  port_.Feed(FromHex("1B"));
  port_.Feed(FromHex("41 42"));
  port_.Feed(FromHex("43 44 45"));
  uint8_t buffer[6] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(buffer, 6, &got, false));
  EXPECT_EQ(ToHex(buffer, 6), "1B 41 42 43 44 45");
  // Three Feed calls make three pieces of 1, 2 and 3 bytes, and together they reach the count of
  // 6, so ReadExact needs exactly one read per piece.
  EXPECT_EQ(port_.ReadCalls(), 3) << "one read per piece already buffered";
}

// Only 2 of the 5 asked bytes ever arrive, so ReadExact fails. `got` still reports 2 and the
// buffer keeps them.
TEST_F(TransferTest, TimeOutKeepsWhatArrivedAndFails) {
  port_.Feed(FromHex("AA BB"));
  uint8_t buffer[5] = {};
  std::size_t got = 0;
  EXPECT_FALSE(ReadExact(buffer, 5, &got, false));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(ToHex(buffer, 2), "AA BB");
  // There is a single time-out entry, at 3000 on the fake clock, so the wait is one 3000 ms window
  // and not one window per byte asked.
  EXPECT_THAT(port_.Log(), ::testing::ElementsAre("@3000 read timed out after 3000"));
}

// When hunting and no 0x1B comes, nothing is counted and the fake clock stands at 3000 when the
// read gives up.
TEST_F(TransferTest, HuntWithoutEscFailsAtTheTimeOut) {
  port_.Feed(FromHex("01 02 03"));
  uint8_t buffer[4] = {};
  std::size_t got = 0;
  EXPECT_FALSE(ReadExact(buffer, 4, &got, true));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(port_.NowMs(), 3000);
}

// A noise byte every 100 ms must not restart the hunt's time-out. The read has to end 3000 ms
// after it started, not at 10000. In the second round the 0x1B arrives at 10000, which is past
// that limit.
TEST_F(TransferTest, HuntEndsAtTheReadTimeOutHoweverMuchNoiseArrives) {
  // A byte every 100 ms for ten seconds, never an ESC (or one too late).
  for (bool escTooLate : {false, true}) {
    SCOPED_TRACE(escTooLate ? "ESC after the time-out" : "no ESC at all");
    ZVP_ResetLink(-1);  // empties the input of the previous round
    // The fake clock keeps running across rounds, so time is measured from a start taken after the
    // reset.
    const int64_t start = port_.NowMs();
    for (int64_t t = 100; t <= 10'000; t += 100) port_.FeedAt(start + t, {'$'});
    if (escTooLate) port_.FeedAt(start + 10'000, FromHex("1B 41 42"));
    uint8_t buffer[3] = {};
    std::size_t got = 0;
    EXPECT_FALSE(ReadExact(buffer, 3, &got, true));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(port_.NowMs() - start, 3000);
  }
}

TEST_F(TransferTest, HuntTakesAnEscThatComesBeforeTheTimeOut) {
  for (int64_t t = 100; t < 2900; t += 100) port_.FeedAt(t, {'$'});
  port_.FeedAt(2900, FromHex("1B"));
  port_.FeedAt(5000, FromHex("41 42"));  // later bytes get the full time-out each
  uint8_t buffer[3] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(buffer, 3, &got, true));
  EXPECT_EQ(ToHex(buffer, 3), "1B 41 42");
  // The clock stands at 5000 because the read ended when the last two bytes arrived. They came
  // 2100 ms after the 0x1B, which is inside a fresh window.
  EXPECT_EQ(port_.NowMs(), 5000);
}

// A zero count without hunting succeeds without a read call, and it still resets `got`, here from
// 9 to 0.
TEST_F(TransferTest, ZeroBytesWithoutHuntSucceedsWithoutReading) {
  uint8_t buffer[1] = {0x5A};
  std::size_t got = 9;
  EXPECT_TRUE(ReadExact(buffer, 0, &got, false));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(port_.ReadCalls(), 0);
}

// Both kinds of vanished device end the read at once. The two bytes already fed are kept and
// reported, and the fake clock does not move.
TEST_F(TransferTest, VanishedDeviceFailsAtOnceWithoutWaitingForTheTimeOut) {
  for (bool hangUp : {true, false}) {
    SCOPED_TRACE(hangUp ? "poll reports a hang-up" : "readable, then a read of nothing");
    port_.Feed(FromHex("1B 41"));
    hangUp ? port_.FeedHangUp() : port_.FeedVanishedRead();
    uint8_t buffer[8] = {};
    std::size_t got = 0;
    const int64_t before = port_.NowMs();
    EXPECT_FALSE(ReadExact(buffer, 8, &got, false));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(port_.NowMs(), before);
    ZVP_ResetLink(-1);  // throws away the hang-up marker for the next round
  }
}

// With the driver taking at most 3 bytes per call, the 7 bytes go out as 3 + 3 + 1.
TEST_F(TransferTest, WriteExactLoopsOverPartialWrites) {
  port_.LimitWriteSize(3);
  const Bytes data = FromHex("01 02 03 04 05 06 07");
  std::size_t written = 0;
  ASSERT_TRUE(WriteExact(data.data(), data.size(), &written));
  EXPECT_EQ(written, 7u);
  EXPECT_EQ(port_.Written(), data);
  EXPECT_THAT(port_.Log(), ::testing::ElementsAre("@0 write 3", "@0 write 3", "@0 write 1"));
}

TEST_F(TransferTest, BytesReadAheadServeTheNextReadsWithoutACall) {
  // One piece holds a whole frame and more: the later reads take it from what
  // the first read brought along, and the rest stays for the next exact read.
  port_.Feed(FromHex("1B 41 01 02 03 17 AA BB"));
  uint8_t header[2] = {}, body[4] = {}, more[2] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(header, 2, &got, false));
  ASSERT_TRUE(ReadExact(body, 4, &got, false));
  ASSERT_TRUE(ReadExact(more, 2, &got, false));
  EXPECT_EQ(ToHex(header, 2) + " " + ToHex(body, 4) + " " + ToHex(more, 2), "1B 41 01 02 03 17 AA BB");
  // The 2 + 4 + 2 bytes of the three exact reads all come from the single read call.
  EXPECT_EQ(port_.ReadCalls(), 1);
  // Nothing is held back beyond the input: the next read waits for the line.
  EXPECT_FALSE(ReadExact(more, 1, &got, false));
  EXPECT_EQ(port_.NowMs(), 3000);
}

// Each case must drop any bytes that a previous read pulled in beyond its count.
TEST_F(TransferTest, EveryDiscardThrowsAwayWhatWasReadAhead) {
  const struct {
    const char* name;
    std::function<void()> discard;
  } cases[] = {
      {"discard after an own write", [] { DiscardAfterOwnWrite(); }},
      {"reset", [] { ZVP_ResetLink(-1); }},
      {"close and open", [] {
         int32_t id = -1;
         ZVP_CloseLink(-1);
         // This reopens with the same parameters the fixture's SetUp uses.
         ZVP_OpenLink(&id, 1, 19200, 8, 1, 0);
       }},
      {"a transfer error", [] { RecoverFromTransferError(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port_.Feed(FromHex("1B 41 42 43"));
    uint8_t first = 0;
    std::size_t got = 0;
    // Only 0x1B is consumed here, which leaves 41 42 43 read ahead for the discard to throw away.
    ASSERT_TRUE(ReadExact(&first, 1, &got, false));
    c.discard();
    port_.Feed(FromHex("06"));  // what the line brings after the discard
    uint8_t next = 0;
    ASSERT_TRUE(ReadExact(&next, 1, &got, false));
    EXPECT_EQ(next, 0x06) << "41 42 43 were dropped with the discard";
  }
}

// The three parts hold 2 + 5 + 6 = 13 bytes. Without a limit they go out in one write. With a
// limit of 4 they go as 4 + 4 + 4 + 1, and a write boundary falls inside a part: the first chunk
// is 1B 42 01 02.
TEST_F(TransferTest, PartsGoOutInOneWriteAndResumeInsideAPart) {
  const Bytes header = FromHex("1B 42"), text = FromHex("01 02 03 04 05"), trailer = FromHex("17 00 00 00 00 5A");
  std::size_t written = 0;
  ASSERT_TRUE(WriteExact({{header.data(), header.size()}, {text.data(), text.size()},
                          {trailer.data(), trailer.size()}},
                         &written));
  EXPECT_EQ(written, 13u);
  port_.LimitWriteSize(4);
  ASSERT_TRUE(WriteExact({{header.data(), header.size()}, {text.data(), text.size()},
                          {trailer.data(), trailer.size()}},
                         &written));
  EXPECT_EQ(written, 13u);
  const Bytes once = Concat({header, text, trailer});
  // The bytes from both rounds appear back to back, in part order, with nothing repeated or lost.
  EXPECT_EQ(port_.Written(), Concat({once, once}));
  EXPECT_THAT(port_.Log(), ::testing::ElementsAre("@0 write 13", "@0 write 4", "@0 write 4",
                                                  "@0 write 4", "@0 write 1"));
}

// A driver that takes nothing makes WriteExact fail, and `written` is reset from 5 to 0.
TEST_F(TransferTest, WriteExactFailsWhenTheDriverTakesNothing) {
  port_.FailWrites(true);
  const Bytes data = FromHex("01 02");
  std::size_t written = 5;
  EXPECT_FALSE(WriteExact(data.data(), data.size(), &written));
  EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace zvp::testing
