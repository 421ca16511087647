// Whole update runs through the worker, the real library and a pseudo-
// terminal, with the stand-in target answering. The engine's own waits go to
// a fake clock; the line's time-outs are real.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>


#include "engine/result_texts.h"
#include "engine/run_state.h"
#include "engine/update_worker.h"
#include "hooked_window.h"
#include "release_fixture.h"
#include "sim_session.h"
#include "zvpsim/simulator.h"

namespace engine_test {
namespace {

using ::testing::ElementsAreArray;

// The worker takes a port index counted from 0: it receives kPort - 1 and opens COM<kPort>, just
// as index 2 opens COM3 in the worker tests.
constexpr int kPort = 8;
// The target name each release is made for by default; one test remakes the release for another
// name.
constexpr const char* kSimTarget = "ZVPSIM";

class UpdateSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Make fills descriptor first, because the settings below take the release's maximum baud from
    // it.
    ASSERT_TRUE(release.Make(descriptor, 2, 5, {700, 90}, kSimTarget));
    settings.ApplyDescriptor(0, descriptor.MaxBaud, 60, 60);
  }
  void StartTarget(const zvpsim::Scenario& s) { ASSERT_EQ(sim_.Start(s), ""); }
  // One run through the worker on COM<kPort>; the posted result.
  engine::UpdateResult Run() {
    // Start's own result only says whether the worker got going; the update's result comes in the
    // last post, WM_UPDATE_FINISHED.
    engine::UpdateWorker worker;
    EXPECT_EQ(worker.Start(engine, window, descriptor, settings, kPort - 1),
              engine::UpdateResult::kOk);
    worker.Join();
    EXPECT_EQ(window.posts.back().message, engine::WM_UPDATE_FINISHED);
    return engine::FinishedResult(window.posts.back());
  }
  std::vector<Record> StoredOnTheTarget() {
    // Stops the target before reading its trace; nothing answers after this, so call it only after
    // the run.
    sim_->Stop();
    std::vector<Record> out;
    for (const auto& e : sim_->Trace()) {
      if (e.name == "StoreRecord") out.push_back(e.text);
    }
    return out;
  }
  // A fault on the StoreRecord numbered `record` (from 1, the erase being 1); the caller sets
  // major and minor where needed.
  static zvpsim::Fault StoreFault(zvpsim::FaultKind kind, int record) {
    zvpsim::Fault f;
    f.kind = kind;
    f.request = zvpsim::Request::kStoreRecord;
    f.record = record;
    return f;
  }

  Journal journal;
  HookedWindow window{journal};
  FakeClock clock{journal};
  firmware::FirmwareDescriptor descriptor;
  engine::ConnectionSettings settings;
  ReleaseFixture release;
  // Members are built in declaration order, so window, descriptor, settings and clock exist before
  // this engine on the real library takes them.
  engine::CUpdateEngine engine{window, descriptor, settings, engine::RealZvpApi(), clock};
  // Declared last, so it is destroyed first: the target stops and its directory is removed before
  // the engine goes.
  SimSession sim_{kPort};
};

TEST_F(UpdateSimTest, TwoFileReleaseIsStoredAndVerified) {
  StartTarget(zvpsim::Scenario{});
  EXPECT_EQ(Run(), engine::UpdateResult::kOk);

  // Erase record, every data record, verification record; the first file's
  // end record and the second file's identification record stay home.
  const std::vector<Record> a = release.Records(1), b = release.Records(2);
  // All of file A but its last record, then all of file B but its first.
  std::vector<Record> expected(a.begin(), a.end() - 1);
  expected.insert(expected.end(), b.begin() + 1, b.end());
  EXPECT_THAT(StoredOnTheTarget(), ElementsAreArray(expected));
  const zvpsim::TargetState state = sim_->State();
  EXPECT_TRUE(state.cpuFlash.verified);
  EXPECT_EQ(state.cpuFlash.erases, 1);

  // The post before WM_UPDATE_FINISHED is the final progress, covering every record and every
  // byte.
  const auto& last = window.posts[window.posts.size() - 2];
  ASSERT_EQ(last.message, engine::WM_UPDATE_PROGRESS);
  EXPECT_EQ(last.wParam, static_cast<uint64_t>(descriptor.TotalRecords));
  EXPECT_EQ(last.lParam, descriptor.TotalBytes);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Idle);
}

TEST_F(UpdateSimTest, RefusedStoresEndWithTheirResultsAndTexts) {
  const struct {
    const char* name;
    int record;
    engine::UpdateResult result;
    const char* message;
  } cases[] = {
      {.name = "erase",
       .record = 1,
       .result = engine::UpdateResult::kEraseFailed,
       .message = "Unable to erase FLASH memory on target.\n\nUpdate error: FLASH devices write "
                  "protected.\n\nMake sure the keyswitch is OFF."},
      {.name = "data",
       .record = 3,
       .result = engine::UpdateResult::kStoreFailed,
       .message =
           "Unable to store firmware to target.\n\nUpdate error: FLASH devices write protected.\n\n"
           "Make sure the keyswitch is OFF."},
  };
  // Each case clears the posts and starts a new target with an error 19/0xFF on StoreRecord
  // c.record. Start replaces the previous target.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.posts.clear();
    zvpsim::Scenario s;
    zvpsim::Fault f = StoreFault(zvpsim::FaultKind::kErrorReply, c.record);
    f.major = 19;
    f.minor = 0xFF;
    s.faults.push_back(f);
    StartTarget(s);
    EXPECT_EQ(Run(), c.result);
    // The texts are built from what the engine kept after the run, so the status bytes must
    // survive its end; minor 0xFF shows in decimal as 255.
    const engine::FailureTexts texts =
        engine::ComposeFailureTexts({c.result, engine.LastStepResult(), engine.MajorStatus(),
                                     engine.MinorStatus(), descriptor.Target, engine.TargetType()});
    EXPECT_EQ(texts.message, c.message);
    EXPECT_EQ(texts.majorText, "19");
    EXPECT_EQ(texts.minorText, "255");
    sim_->Stop();
  }
}

TEST_F(UpdateSimTest, LineHungUpDuringTheTransferFailsTheStoreAtOnce) {
  zvpsim::Scenario s;
  s.faults.push_back(StoreFault(zvpsim::FaultKind::kHangUp, 2));
  StartTarget(s);
  // Wall time is measured because the line's time-outs are real, unlike the engine's waits on the
  // fake clock.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(), engine::UpdateResult::kStoreFailed);
  // The vanished line is noticed at once, not after the update time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(engine.LastStepResult(), engine::ZvpResult::kFailure);
}

TEST_F(UpdateSimTest, BusyTargetTypeRequestKeepsTheReleaseOfAnotherTargetOff) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3, {100}, "OTHER-CPU"));
  zvpsim::Scenario s;
  std::string error;
  ASSERT_TRUE(zvpsim::ParseScenario("fault = ReturnTargetType busy 4", s, error)) << error;
  StartTarget(s);

  // Without a target type the engine can't compare the release's target with the one attached, and
  // it stops before any erase.
  EXPECT_EQ(Run(), engine::UpdateResult::kTargetTypeUnknown);
  EXPECT_EQ(engine.MajorStatus(), 7);
  EXPECT_EQ(sim_->State().cpuFlash.erases, 0);
  EXPECT_TRUE(StoredOnTheTarget().empty());
}

TEST_F(UpdateSimTest, AbortDuringTheSearchLeavesTheTargetAlone) {
  zvpsim::Scenario s;
  s.line.baud = 57600;
  StartTarget(s);
  // Raises the maximum so 57600 is among the rates the search may try.
  settings.ApplyDescriptor(0, 115200, 60, 60);
  // The abort is requested from inside the post of the 38400 attempt, so the search stops before
  // it reaches the answering rate and nothing ever attaches.
  window.onPost = [&](const engine::PostedMessage& m) {
    if (m.text == "Trying to connect at 38400 baud ...") engine::UpdateWorker::RequestAbort(engine);
  };
  EXPECT_EQ(Run(), engine::UpdateResult::kAborted);
  EXPECT_FALSE(sim_->State().cpuFlash.bootMode);
  EXPECT_EQ(sim_->State().attaches, 0);
}

}  // namespace
}  // namespace engine_test
