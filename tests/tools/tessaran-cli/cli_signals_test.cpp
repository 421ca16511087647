// How the main thread of an update applies the signals: which abort wins
// over the worker's switch to the transfer, what a lost terminal does before
// and after it, and when a second Ctrl+C may leave the run at once. Signals
// are raised in this process; the worker's side is played by queued events.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>

#include "cli_window.h"
#include "engine/run_state.h"
#include "engine/update_engine.h"
#include "engine/window_messages.h"
#include "run_signals.h"
#include "serve_worker.h"
#include "terminal_prompts.h"

namespace cli {
namespace {

// Records each call as one line ("status ...", "notice ...", "question caption -> answer") so that
// a test can compare everything the run showed, in order; Finished records nothing.
class RecordingView : public RunView {
 public:
  void Status(const std::string& text) override { lines.push_back("status " + text); }
  void Progress(int32_t records, int32_t) override { lines.push_back("progress " + std::to_string(records)); }
  void Connected() override { lines.push_back("connected"); }
  void Question(const engine::MessageBoxRequest& box, const std::string& answer, bool) override {
    lines.push_back("question " + box.caption + " -> " + answer);
  }
  void Notice(const std::string& text) override { lines.push_back("notice " + text); }
  void Finished(int32_t, const engine::FailureTexts&, const std::string&) override {}
  std::vector<std::string> lines;
};

// Signals are raised before Serve, so they are already pending when the main-thread loop starts
// reading events.
class CliSignalsTest : public ::testing::Test {
 protected:
  CliSignalsTest() { CatchRunSignals(); }
  // raise() can only leave the test running because CatchRunSignals handles these signals; the
  // default actions are restored so that later tests are not run under those handlers.
  ~CliSignalsTest() override {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) ::signal(s, SIG_DFL);
  }
  // Queues the worker's last message, which a run that waits for the worker needs in order to end.
  void Finish(engine::UpdateResult result) {
    WorkerEvent e;
    e.posted = engine::FinishedMessage(result);
    events.Push(std::move(e));
  }
  // The run state set here chooses the rules the loop applies: Connecting is before any erase, and
  // Updating is during the transfer.
  RunOutcome Serve(engine::RunState runState) {
    engine.SetRunState(runState);
    return ServeWorker(events, engine, prompts, view);
  }

  WorkerEvents events;
  engine::ConnectionSettings settings;
  firmware::FirmwareDescriptor descriptor;
  CliWindow window{events, settings, descriptor, 0, 0};
  engine::CUpdateEngine engine{window, descriptor, settings};
  // --yes is set and there is no terminal to ask on.
  TerminalPrompts prompts{/*assumeYes=*/true, /*interactive=*/false, std::nullopt};
  RecordingView view;
};

TEST_F(CliSignalsTest, LostTerminalWhileConnectingAbortsBeforeAnyErase) {
  ::raise(SIGHUP);
  Finish(engine::UpdateResult::kAborted);
  const RunOutcome run = Serve(engine::RunState::Connecting);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::AbortRequested)
      << "won over the switch to Updating";
  EXPECT_FALSE(run.abandoned);
  EXPECT_EQ(run.result, engine::UpdateResult::kAborted);
  EXPECT_EQ(run.detail,
            "Stopped before the FLASH memory was erased: the firmware on the target is unchanged.");
  EXPECT_EQ(view.lines, std::vector<std::string>{
                            "notice The terminal was closed before the FLASH memory was erased: aborting."});
}

TEST_F(CliSignalsTest, LostTerminalDuringTheTransferLetsTheRunEnd) {
  ::raise(SIGHUP);
  // The loop answers through this promise; with the terminal lost it must answer No, even though
  // prompts assumes yes.
  std::promise<engine::MessageBoxAnswer> answer;
  WorkerEvent question;
  question.kind = WorkerEvent::Kind::MessageBox;
  question.box = {"Stop the CPU?", "CPU", engine::MessageBoxButtons::YesNo};
  question.boxAnswer = &answer;
  events.Push(std::move(question));
  Finish(engine::UpdateResult::kOk);
  const RunOutcome run = Serve(engine::RunState::Updating);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Updating);
  EXPECT_EQ(run.result, engine::UpdateResult::kOk);
  EXPECT_EQ(answer.get_future().get(), engine::MessageBoxAnswer::No)
      << "no one is left to answer, --yes or not";
  EXPECT_EQ(run.detail, "The terminal was closed during the update; the update went on to its end.");
}

TEST_F(CliSignalsTest, SecondInterruptWhileConnectingLeavesTheRun) {
  ::raise(SIGINT);
  ::raise(SIGTERM);
  // No finished event is queued, so the only way for this run to return is to be left without
  // waiting for the worker.
  const RunOutcome run = Serve(engine::RunState::Connecting);
  EXPECT_TRUE(run.abandoned);
  EXPECT_EQ(run.result, engine::UpdateResult::kAborted);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::AbortRequested);
  EXPECT_EQ(view.lines, std::vector<std::string>{"notice Aborting, please wait ..."});
}

TEST_F(CliSignalsTest, InterruptsDuringTheTransferWaitForTheWorker) {
  ::raise(SIGINT);
  ::raise(SIGINT);
  // The finished event is needed here, because during the transfer even two interrupts wait for
  // the worker's abort result.
  Finish(engine::UpdateResult::kAborted);
  const RunOutcome run = Serve(engine::RunState::Updating);
  EXPECT_FALSE(run.abandoned);
  EXPECT_EQ(run.result, engine::UpdateResult::kAborted);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::AbortRequested);
  EXPECT_EQ(run.detail, "");
}

// A line's run stopping after a failure elsewhere: a run still connecting
// stops as an abort, one that has begun erasing goes on to its end.
TEST_F(CliSignalsTest, LineStopEndsOnlyARunThatHasNotBegunErasing) {
  ::raise(SIGUSR1);
  Finish(engine::UpdateResult::kAborted);
  RunOutcome run = Serve(engine::RunState::Connecting);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::AbortRequested);
  EXPECT_EQ(run.result, engine::UpdateResult::kAborted);
  EXPECT_EQ(run.detail,
            "Stopped before the FLASH memory was erased, because another target of the line failed: the "
            "firmware on the target is unchanged.");
  EXPECT_EQ(view.lines, std::vector<std::string>{"notice Another target of the line failed (--stop-on-failure): "
                                                 "stopping before the FLASH memory is erased."});

  // The second run reuses the fixture: the handlers are set up again and the lines cleared, so
  // only this run's notice is compared.
  CatchRunSignals();
  view.lines.clear();
  ::raise(SIGUSR1);
  // The worker ends with kOk, because the stop left a run that had begun erasing in Updating.
  Finish(engine::UpdateResult::kOk);
  run = Serve(engine::RunState::Updating);
  EXPECT_EQ(engine.GetRunState(), engine::RunState::Updating);
  EXPECT_EQ(run.result, engine::UpdateResult::kOk);
  EXPECT_EQ(run.detail, "");
  EXPECT_EQ(view.lines,
            std::vector<std::string>{"notice Another target of the line failed (--stop-on-failure): this update "
                                     "has begun erasing, so it goes on to its end, as stopping now would leave "
                                     "the target without firmware."});
}

}  // namespace
}  // namespace cli
