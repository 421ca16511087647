/*
 * Runs the main thread's side of one update. WorkerServer loops: it first turns new signals into
 * aborts, notices or an abandoned run, then waits up to kEventWaitMs for one worker event and
 * handles it. Questions and password requests are answered through the prompts and handed back on
 * the event; posted messages drive the view and the outcome's counts. The flags abortSent_ and
 * stoppedConnecting_ are shared by every signal path, so an abort is sent once, whichever signal
 * asks first. The loop ends on the finished message or when the run is abandoned.
 */
#include "serve_worker.h"

#include <optional>

#include "engine/run_state.h"
#include "engine/update_result.h"
#include "engine/update_worker.h"
#include "engine/window_messages.h"
#include "run_signals.h"

namespace cli {
namespace {

// How often the main thread looks for a signal while it waits.
constexpr int kEventWaitMs = 100;

constexpr const char* kAbortingText = "Aborting, please wait ...";
constexpr const char* kHangUpAbortText =
    "The terminal was closed before the FLASH memory was erased: aborting.";
constexpr const char* kHangUpGoesOnText =
    "The terminal was closed: the update goes on to its end, as stopping now would leave the "
    "target without firmware.";
constexpr const char* kStoppedBeforeEraseDetail =
    "Stopped before the FLASH memory was erased: the firmware on the target is unchanged.";
constexpr const char* kHangUpDetail =
    "The terminal was closed during the update; the update went on to its end.";
constexpr const char* kLineStopText =
    "Another target of the line failed (--stop-on-failure): stopping before the FLASH memory is "
    "erased.";
constexpr const char* kLineStopGoesOnText =
    "Another target of the line failed (--stop-on-failure): this update has begun erasing, so it "
    "goes on to its end, as stopping now would leave the target without firmware.";
constexpr const char* kLineStopDetail =
    "Stopped before the FLASH memory was erased, because another target of the line failed: the "
    "firmware on the target is unchanged.";

// An OK box yields empty text, so the views show no answer for it.
const char* AnswerText(engine::MessageBoxAnswer answer) {
  switch (answer) {
    case engine::MessageBoxAnswer::Yes: return "yes";
    case engine::MessageBoxAnswer::No: return "no";
    case engine::MessageBoxAnswer::Ok: return "";
  }
  return "";
}

class WorkerServer {
 public:
  WorkerServer(WorkerEvents& events, engine::CUpdateEngine& engine, RunPrompts& prompts,
               RunView& view)
      : events_(events), engine_(engine), prompts_(prompts), view_(view) {}

  RunOutcome Serve() {
    for (;;) {
      // Signals are looked at before each wait, so one is acted on within about 100 ms even when
      // the worker posts nothing.
      ApplySignals();
      if (run_.abandoned) return run_;
      std::optional<WorkerEvent> event = events_.WaitFor(kEventWaitMs);
      if (event && Handle(*event)) return run_;
    }
  }

 private:
  // An abort that wins over the worker's switch to the transfer: the worker
  // then never erases.
  bool AbortWhileConnecting() {
    // Succeeds only while the engine is still in Connecting; once the worker has moved on this
    // returns false, and the caller decides whether to abort or go on.
    if (!engine_.SwitchRunState(engine::RunState::Connecting, engine::RunState::AbortRequested)) return false;
    abortSent_ = true;
    stoppedConnecting_ = true;
    run_.detail = kStoppedBeforeEraseDetail;
    prompts_.StopAsking();
    return true;
  }

  void ApplySignals() {
    const SignalsSeen seen = SignalsSoFar();
    if (seen.stopBeforeErase && !lineStopSeen_) {
      lineStopSeen_ = true;
      if (abortSent_) {
        // Already aborting.
      } else if (AbortWhileConnecting()) {
        run_.detail = kLineStopDetail;
        view_.Notice(kLineStopText);
      } else {
        view_.Notice(kLineStopGoesOnText);
      }
    }
    if (seen.hangUp && !hangUpSeen_) {
      hangUpSeen_ = true;
      // No one is left to answer: every question is answered No.
      prompts_.StopAsking();
      if (abortSent_) {
        // Already aborting.
      } else if (AbortWhileConnecting()) {
        view_.Notice(kHangUpAbortText);
      } else {
        view_.Notice(kHangUpGoesOnText);
        run_.detail = kHangUpDetail;
      }
    }
    // Each new Ctrl+C or SIGTERM is handled in turn, so two that arrive between polls both count.
    // The first sends the abort, through the run state if still connecting and through the worker
    // otherwise. A later one abandons the run only if the abort came while connecting, since
    // nothing can have been erased then. After an abort during the transfer, further interrupts
    // change nothing.
    for (; interruptsSeen_ < seen.interrupts; ++interruptsSeen_) {
      if (!abortSent_) {
        if (!AbortWhileConnecting()) {
          abortSent_ = true;
          prompts_.StopAsking();
          engine::UpdateWorker::RequestAbort(engine_);
        }
        view_.Notice(kAbortingText);
      } else if (stoppedConnecting_) {
        run_.abandoned = true;
        run_.result = engine::UpdateResult::kAborted;
        return;
      }
    }
  }

  // True at the end of the run.
  bool Handle(WorkerEvent& event) {
    if (event.kind == WorkerEvent::Kind::MessageBox) {
      // Answer clears and sets the prompts' note and shown flag, so they are read right after it
      // and speak of this question only.
      const engine::MessageBoxAnswer answer = prompts_.Answer(event.box);
      view_.Question(event.box, AnswerText(answer), prompts_.LastQuestionShown());
      if (!prompts_.AnswerNote().empty()) run_.detail = prompts_.AnswerNote();
      // The worker's question gets its answer only here.
      event.boxAnswer->set_value(answer);
      return false;
    }
    if (event.kind == WorkerEvent::Kind::Password) {
      std::optional<std::string> password = prompts_.Password();
      if (!password && !prompts_.PasswordNote().empty()) {
        view_.Notice(prompts_.PasswordNote());
        run_.detail = prompts_.PasswordNote();
      }
      event.password->set_value(std::move(password));
      return false;
    }
    const engine::PostedMessage& m = event.posted;
    // Nothing overwrites the aborting display.
    const bool running = !abortSent_;
    if (m.message == engine::WM_UPDATE_STATUS && running) view_.Status(m.text);
    if (m.message == engine::WM_UPDATE_PROGRESS) {
      // Counts are kept even while aborting, so the outcome and the report hold the last progress
      // reached.
      run_.records = static_cast<int32_t>(m.wParam);
      run_.bytes = static_cast<int32_t>(m.lParam);
      if (running) view_.Progress(run_.records, run_.bytes);
    }
    if (m.message == engine::WM_UPDATE_CONNECTED) view_.Connected();
    if (m.message == engine::WM_UPDATE_FINISHED) {
      run_.result = engine::FinishedResult(m);
      return true;
    }
    return false;
  }

  WorkerEvents& events_;
  engine::CUpdateEngine& engine_;
  RunPrompts& prompts_;
  RunView& view_;
  RunOutcome run_;
  int interruptsSeen_ = 0;
  bool hangUpSeen_ = false;
  bool lineStopSeen_ = false;
  bool abortSent_ = false;
  bool stoppedConnecting_ = false;
};

}  // namespace

RunOutcome ServeWorker(WorkerEvents& events, engine::CUpdateEngine& engine, RunPrompts& prompts,
                       RunView& view) {
  return WorkerServer(events, engine, prompts, view).Serve();
}

}  // namespace cli
