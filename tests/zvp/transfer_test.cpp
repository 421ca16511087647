// Read exact and write exact on the fake port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "target_frames.h"
#include "transfer.h"
#include "zvp_fake_fixture.h"

namespace zvp::testing {
namespace {

using TransferTest = OpenFakeLink;

TEST_F(TransferTest, EscHuntDropsBytesBeforeEscAndCountsFromIt) {
  port_.Feed(FromHex("01 02 1B 03 04"));
  uint8_t buffer[3] = {};
  std::size_t got = 0;
  ASSERT_TRUE(ReadExact(buffer, 3, &got, true));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(ToHex(buffer, 3), "1B 03 04");
}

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
  EXPECT_EQ(port_.ReadCalls(), 3) << "one read per piece already buffered";
}

TEST_F(TransferTest, TimeOutKeepsWhatArrivedAndFails) {
  port_.Feed(FromHex("AA BB"));
  uint8_t buffer[5] = {};
  std::size_t got = 0;
  EXPECT_FALSE(ReadExact(buffer, 5, &got, false));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(ToHex(buffer, 2), "AA BB");
  EXPECT_THAT(port_.Log(), ::testing::ElementsAre("@3000 read timed out after 3000"));
}

TEST_F(TransferTest, HuntWithoutEscFailsAtTheTimeOut) {
  port_.Feed(FromHex("01 02 03"));
  uint8_t buffer[4] = {};
  std::size_t got = 0;
  EXPECT_FALSE(ReadExact(buffer, 4, &got, true));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(port_.NowMs(), 3000);
}

TEST_F(TransferTest, HuntEndsAtTheReadTimeOutHoweverMuchNoiseArrives) {
  // A byte every 100 ms for ten seconds, never an ESC (or one too late).
  for (bool escTooLate : {false, true}) {
    SCOPED_TRACE(escTooLate ? "ESC after the time-out" : "no ESC at all");
    ZVP_ResetLink(-1);  // empties the input of the previous round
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
  EXPECT_EQ(port_.NowMs(), 5000);
}

TEST_F(TransferTest, ZeroBytesWithoutHuntSucceedsWithoutReading) {
  uint8_t buffer[1] = {0x5A};
  std::size_t got = 9;
  EXPECT_TRUE(ReadExact(buffer, 0, &got, false));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(port_.ReadCalls(), 0);
}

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

TEST_F(TransferTest, WriteExactLoopsOverPartialWrites) {
  port_.LimitWriteSize(3);
  const Bytes data = FromHex("01 02 03 04 05 06 07");
  std::size_t written = 0;
  ASSERT_TRUE(WriteExact(data.data(), data.size(), &written));
  EXPECT_EQ(written, 7u);
  EXPECT_EQ(port_.Written(), data);
  EXPECT_THAT(port_.Log(), ::testing::ElementsAre("@0 write 3", "@0 write 3", "@0 write 1"));
}

TEST_F(TransferTest, WriteExactFailsWhenTheDriverTakesNothing) {
  port_.FailWrites(true);
  const Bytes data = FromHex("01 02");
  std::size_t written = 5;
  EXPECT_FALSE(WriteExact(data.data(), data.size(), &written));
  EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace zvp::testing
