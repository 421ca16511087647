// The paced target's line clock and its waits, on a fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "line_pacer.h"

namespace zvpsim::testing {
namespace {

constexpr int64_t kMs = 1'000'000;

// Reads return the scripted times in turn (then the last one again); sleeps
// are recorded and move the clock to their deadline.
class FakeClock final : public PaceClock {
 public:
  std::vector<int64_t> reads;
  std::vector<int64_t> sleeps;
  int64_t NowNs() override {
    const int64_t t = reads[next_];
    if (next_ + 1 < reads.size()) ++next_;
    return t;
  }
  void SleepUntilNs(int64_t deadline) override {
    sleeps.push_back(deadline);
    reads.assign(1, deadline);
    next_ = 0;
  }

 private:
  std::size_t next_ = 0;
};

TEST(LinePacerTest, BytesTakeTheirWireTimeOneAfterAnother) {
  FakeClock clock;
  clock.reads = {1000 * kMs};
  LinePacer pacer(clock);
  pacer.SetLine({19200, Parity::kOdd, 1});
  EXPECT_EQ(pacer.WireNs(1024), 1024LL * 11 * 1'000'000'000 / 19200);
  pacer.SetLine({9600, Parity::kNone, 1});
  EXPECT_EQ(pacer.WireNs(96), 100 * kMs);  // 10 bits a byte without parity
  pacer.SetLine({9600, Parity::kEven, 2});
  EXPECT_EQ(pacer.WireNs(8), 10 * kMs);    // 12 bits with parity and two stop bits

  pacer.SetLine({9600, Parity::kNone, 1});
  // 96 bytes from the PC, read at 1000 ms, hold the line for 100 ms; the
  // target's answer of 48 bytes, asked for at once, crosses after them.
  pacer.Received(96, 1000 * kMs);
  EXPECT_EQ(pacer.SendDeadline(48), 1150 * kMs);
  // Work asked for while the line is busy starts when it is free.
  EXPECT_EQ(pacer.AfterLine(20), 1170 * kMs);
  // The next bytes follow the work.
  EXPECT_EQ(pacer.SendDeadline(48), 1220 * kMs);
  // The PC's bytes read later start a new turn at the moment they came.
  pacer.Received(96, 2000 * kMs);
  EXPECT_EQ(pacer.SendDeadline(96), 2200 * kMs);
  // Bytes the PC sends while the line is still busy queue behind it.
  pacer.Received(96, 2150 * kMs);
  EXPECT_EQ(pacer.SendDeadline(0), 2300 * kMs);
}

TEST(LinePacerTest, ALateWakeUpDoesNotDelayTheTargetsNextBytes) {
  FakeClock clock;
  clock.reads = {0};
  LinePacer pacer(clock);
  pacer.SetLine({9600, Parity::kNone, 1});  // 96 bytes take 100 ms
  pacer.Received(96, 1000 * kMs);
  EXPECT_EQ(pacer.SendDeadline(96), 1200 * kMs);
  // The target wakes 3 ms after that moment to write the answer, and asks
  // for its next frame: it starts when the answer has crossed, not 3 ms
  // later, and so does work that follows.
  clock.reads = {1203 * kMs};
  EXPECT_EQ(pacer.SendDeadline(96), 1300 * kMs);
  clock.reads = {1304 * kMs};
  EXPECT_EQ(pacer.AfterLine(10), 1310 * kMs);
  clock.reads = {1312 * kMs};
  EXPECT_EQ(pacer.SendDeadline(96), 1410 * kMs);
}

TEST(LinePacerTest, AfterWaitingForThePcInVainTheClockStartsFromNow) {
  FakeClock clock;
  clock.reads = {0};
  LinePacer pacer(clock);
  pacer.SetLine({9600, Parity::kNone, 1});
  pacer.Received(96, 1000 * kMs);
  EXPECT_EQ(pacer.SendDeadline(48), 1150 * kMs);
  // Nothing came back; later, on an idle line, everything counts from now.
  pacer.EndTurn();
  clock.reads = {2000 * kMs};
  EXPECT_EQ(pacer.SendDeadline(96), 2100 * kMs);
  pacer.EndTurn();
  clock.reads = {3000 * kMs};
  EXPECT_EQ(pacer.AfterLine(5), 3005 * kMs);
  // Work cut short is not waited for by the next turn.
  pacer.Received(0, 3500 * kMs);
  EXPECT_EQ(pacer.AfterLine(5000), 8500 * kMs);
  pacer.EndTurn();
  pacer.Received(96, 3600 * kMs);
  EXPECT_EQ(pacer.SendDeadline(0), 3700 * kMs);
  // Never before the line is free, in a turn or not.
  pacer.Received(96, 4000 * kMs);
  pacer.EndTurn();
  clock.reads = {4050 * kMs};
  EXPECT_EQ(pacer.SendDeadline(96), 4200 * kMs);
}

TEST(LinePacerTest, WaitsEndAtTheAbsoluteDeadlineEvenWhenItPassesMeanwhile) {
  auto never = [](int) {
    ADD_FAILURE() << "a short wait watches nothing";
    return true;
  };
  {
    SCOPED_TRACE("deadline already past: no sleep at all");
    FakeClock clock;
    clock.reads = {500 * kMs};
    EXPECT_TRUE(WaitUntil(clock, 400 * kMs, never));
    EXPECT_TRUE(clock.sleeps.empty());
  }
  {
    SCOPED_TRACE("deadline passes between reading the clock and sleeping");
    FakeClock clock;
    const int64_t deadline = 100 * kMs;
    clock.reads = {deadline - 1000, deadline + 5 * kMs};
    EXPECT_TRUE(WaitUntil(clock, deadline, never));
    // One sleep, to the deadline itself: never a span that went negative.
    EXPECT_EQ(clock.sleeps, std::vector<int64_t>{deadline});
  }
}

TEST(LinePacerTest, LongWaitsWatchUntilTheLastSliceAndCanBeCutShort) {
  FakeClock clock;
  clock.reads = {0};
  std::vector<int> watched;
  auto watch = [&](int ms) {
    watched.push_back(ms);
    clock.reads = {clock.NowNs() + ms * kMs};
    return true;
  };
  EXPECT_TRUE(WaitUntil(clock, 50 * kMs + 300, watch));
  EXPECT_EQ(watched, std::vector<int>{48});
  EXPECT_EQ(clock.sleeps, std::vector<int64_t>{50 * kMs + 300});

  clock.reads = {0};
  clock.sleeps.clear();
  EXPECT_FALSE(WaitUntil(clock, 10'000 * kMs, [](int) { return false; }));
  EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace
}  // namespace zvpsim::testing
