// The update worker on a scripted link: the order of its messages, the
// clean-up at the end of every run, the abort, and the start handshake.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>

#include "engine/run_state.h"
#include "engine/update_worker.h"
#include "engine_fixture.h"
#include "hooked_window.h"
#include "release_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

class UpdateWorkerTest : public ::testing::Test {
 protected:
  UpdateWorkerTest() {
    zvp.DefaultReply("ReturnControlInfo", ControlInfo(2));
    zvp.DefaultReply("ReturnTargetType", Reply::Text(std::string(kTarget) + '\0'));
    settings.ApplyDescriptor(0, 38400, 60, 60);
  }

  // Starts a run on COM3 and waits for its end.
  engine::UpdateResult Run() {
    engine::UpdateWorker worker;
    const engine::UpdateResult started = worker.Start(engine, window, descriptor, settings, 2);
    worker.Join();
    return started;
  }
  std::vector<uint32_t> MessageKinds() const {
    std::vector<uint32_t> kinds;
    for (const auto& p : window.posts) {
      if (kinds.empty() || kinds.back() != p.message) kinds.push_back(p.message);
    }
    return kinds;
  }
  int64_t FinishedResult() const {
    EXPECT_EQ(window.posts.back().message, engine::WM_UPDATE_FINISHED);
    return window.posts.back().lParam;
  }

  Journal journal;
  FakeZvp zvp{journal};
  HookedWindow window{journal};
  FakeClock clock{journal};
  firmware::FirmwareDescriptor descriptor;
  engine::ConnectionSettings settings;
  ReleaseFixture release;
  engine::CUpdateEngine engine{window, descriptor, settings, zvp.Table(), clock};
};

TEST_F(UpdateWorkerTest, SuccessfulRunReportsInOrderAndCleansUp) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  settings.MTT = 7;
  settings.ParityIndex = 2;
  settings.StopBitsIndex = 1;

  EXPECT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_THAT(MessageKinds(),
              ElementsAre(engine::WM_UPDATE_STATUS, engine::WM_UPDATE_CONNECTED,
                          engine::WM_UPDATE_STATUS, engine::WM_UPDATE_PROGRESS,
                          engine::WM_UPDATE_STATUS, engine::WM_UPDATE_PROGRESS,
                          engine::WM_UPDATE_FINISHED));
  EXPECT_THAT(window.StatusTexts(),
              ElementsAre("Trying to connect at 19200 baud ...", "Connected at 19200 baud ...",
                          "Erasing FLASH memory on target ...", "Storing at 19200 baud ...",
                          "Waiting for target to verify firmware ..."));
  EXPECT_EQ(FinishedResult(), 0);
  EXPECT_EQ(zvp.openPort, 3);
  EXPECT_EQ(zvp.openParity, 2);
  EXPECT_EQ(zvp.openStopBits, 2);
  // The update time-out for the run, the erase and verification time-outs
  // inside it, 3000 ms at the end; the link closed last.
  EXPECT_THAT(journal.Only("timeout"),
              ElementsAre("timeout 15000", "timeout 60000", "timeout 15000", "timeout 60000",
                          "timeout 15000", "timeout 3000"));
  EXPECT_EQ(journal.entries[journal.entries.size() - 2], "close");
  EXPECT_THAT(journal.Only("reset"), ::testing::IsEmpty());
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Idle);
  EXPECT_EQ(zvp.linkOpen, false);
}

TEST_F(UpdateWorkerTest, SilentTargetFinishesWithSixAndNeverConnects) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  zvp.answeringBauds.clear();

  EXPECT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(FinishedResult(), 6);
  EXPECT_THAT(MessageKinds(), ElementsAre(engine::WM_UPDATE_STATUS, engine::WM_UPDATE_FINISHED));
  EXPECT_THAT(journal.Only("StoreRecord"), ::testing::IsEmpty());
}

TEST_F(UpdateWorkerTest, AbortDuringTheSearchEndsWithTwoWithoutResettingAClosedLink) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  zvp.answeringBauds.clear();
  zvp.onAttach = [&] { engine::UpdateWorker::RequestAbort(engine); };

  ASSERT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(FinishedResult(), 2);
  EXPECT_EQ(journal.Only("attach").size(), 1u) << "the search stops at its next check";
  EXPECT_THAT(journal.Only("reset"), ::testing::IsEmpty());
}

TEST_F(UpdateWorkerTest, AbortRightAfterConnectingSkipsTheTransferAndResetsTheLink) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  window.onPost = [&](const engine::PostedMessage& m) {
    if (m.message == engine::WM_UPDATE_CONNECTED) engine::UpdateWorker::RequestAbort(engine);
  };

  ASSERT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(FinishedResult(), 2);
  EXPECT_THAT(journal.Only("StoreRecord"), ::testing::IsEmpty());
  EXPECT_THAT(journal.Only("reset"), ElementsAre("reset"));
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Idle);
}

TEST_F(UpdateWorkerTest, AbortBeforeTheSwitchToUpdatingStaysInForce) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  // Requested while the target type is checked, the last step of the connection.
  window.onPost = [&](const engine::PostedMessage& m) {
    if (m.text.rfind("Connected at", 0) == 0) engine::UpdateWorker::RequestAbort(engine);
  };

  ASSERT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(FinishedResult(), 2);
  EXPECT_THAT(journal.Only("StoreRecord"), ::testing::IsEmpty());
}

TEST_F(UpdateWorkerTest, FailedTransferStillClosesEverything) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3));
  zvp.Reply("StoreRecord", Reply::Error(19, 0xFF));

  ASSERT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(FinishedResult(), 21);
  EXPECT_EQ(journal.Only("timeout").back(), "timeout 3000");
  EXPECT_FALSE(zvp.linkOpen);
  EXPECT_EQ(std::count_if(window.posts.begin(), window.posts.end(),
                          [](const auto& p) { return p.message == engine::WM_UPDATE_FINISHED; }),
            1);
}

// The start handshake when the worker is late: the window gives up after
// its wait, or the worker gets going just before the window gives up; exactly
// one of the two happens.
class LateWorkerTest : public UpdateWorkerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(release.Make(descriptor, 1, 3));
    worker.SetStartWaitMsForTesting(50);
    worker.SetThreadEntryHookForTesting([released = letGo.get_future().share()] { released.wait(); });
  }
  void ReleaseWorker() { letGo.set_value(); }

  std::promise<void> letGo;
  engine::UpdateWorker worker;
};

TEST_F(LateWorkerTest, WorkerStartingAfterTheWindowGaveUpLeavesEverythingAlone) {
  EXPECT_EQ(worker.Start(engine, window, descriptor, settings, 0),
            engine::UpdateResult::kThreadNotStarted);
  ReleaseWorker();
  worker.Join();

  // No update ran: no message, no link traffic, the run state untouched.
  EXPECT_TRUE(window.posts.empty());
  EXPECT_TRUE(journal.entries.empty()) << journal.entries.front();
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Idle);
  EXPECT_EQ(zvp.linkOpen, false);

  // The next Update starts a fresh worker that runs normally.
  worker.SetThreadEntryHookForTesting(nullptr);
  worker.SetStartWaitMsForTesting(engine::kWorkerStartWaitMs);
  EXPECT_EQ(worker.Start(engine, window, descriptor, settings, 0), engine::UpdateResult::kOk);
  worker.Join();
  EXPECT_EQ(FinishedResult(), 0);
  EXPECT_EQ(std::count_if(window.posts.begin(), window.posts.end(),
                          [](const auto& p) { return p.message == engine::WM_UPDATE_FINISHED; }),
            1);
}

TEST_F(LateWorkerTest, WorkerStartingAsTheWaitRunsOutRunsTheUpdate) {
  // The wait has timed out; before the window decides, the worker starts and
  // posts its first message.
  std::promise<void> firstPost;
  std::atomic<bool> posted{false};
  window.onPost = [&](const engine::PostedMessage&) {
    if (!posted.exchange(true)) firstPost.set_value();
  };
  worker.SetGiveUpHookForTesting([&] {
    ReleaseWorker();
    firstPost.get_future().wait();
  });

  EXPECT_EQ(worker.Start(engine, window, descriptor, settings, 0), engine::UpdateResult::kOk);
  worker.Join();
  EXPECT_EQ(FinishedResult(), 0);

  // Its start signal was consumed: the next start waits for its own worker.
  worker.SetGiveUpHookForTesting(nullptr);
  window.onPost = nullptr;
  window.posts.clear();
  std::promise<void> holdAgain;
  worker.SetThreadEntryHookForTesting([held = holdAgain.get_future().share()] { held.wait(); });
  EXPECT_EQ(worker.Start(engine, window, descriptor, settings, 0),
            engine::UpdateResult::kThreadNotStarted);
  holdAgain.set_value();
  worker.Join();
  EXPECT_TRUE(window.posts.empty());
}

TEST(AutoResetEvent, WakesOneWaitAndResets) {
  engine::AutoResetEvent event;
  EXPECT_FALSE(event.WaitFor(10));
  event.Set();
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(0)) << "reset by the wait that saw it";
}

}  // namespace
}  // namespace engine_test
