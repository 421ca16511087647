/*
 * Runs every target of a line as a child process, with at most one running process per lane, and
 * folds each child's JSON event lines into the target's board and the view. RunLine checks the
 * plan, the releases, the password and the report folder before LineRun starts anything. LineRun
 * then loops: it starts lanes, polls their pipes and applies Ctrl+C and hang-up, until no lane has
 * a process. Questions and password requests from children are answered here, one at a time, with
 * the view paused. A failure under --stop-on-failure, an interrupt or a hang-up sets one stopping
 * flag that keeps further targets from starting; whatever is still waiting at the end becomes not
 * started.
 */
#include "line_command.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "engine/message_box.h"
#include "engine/secret.h"
#include "exit_codes.h"
#include "json_object.h"
#include "lane_process.h"
#include "lane_prompts.h"
#include "line_board.h"
#include "line_plan.h"
#include "line_report.h"
#include "line_view.h"
#include "run_report.h"
#include "run_signals.h"
#include "terminal_prompts.h"
#include "update_command.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;
using Clock = TargetBoard::Clock;

// How often the loop looks for a signal while it waits for output.
constexpr int kPollMs = 100;

// The status texts that start a phase (the engine's own texts).
struct PhaseStart {
  const char* prefix;
  TargetPhase phase;
};
// These are matched as prefixes of a status event's text, in this order. Each match overwrites the
// phase, so a text matching two prefixes would take the later one.
constexpr PhaseStart kPhaseStarts[] = {
    {"Trying to connect at ", TargetPhase::Connecting},
    {"Connected at ", TargetPhase::Preparing},
    {"Erasing FLASH memory", TargetPhase::Erasing},
    {"Storing at ", TargetPhase::Storing},
    {"Waiting for target to verify", TargetPhase::Verifying},
};

constexpr const char* kAbortNotice = "Aborting every target, please wait ...";
constexpr const char* kAbortReason = "Aborted by the user: the targets not yet started were not started.";
constexpr const char* kHangUpReason =
    "The terminal was closed: the targets not yet started were not started; those still connecting "
    "stopped before erasing, those already erasing went on to their end.";

std::string StopOnFailureReason(const std::string& label) {
  return "--stop-on-failure: " + label +
         " failed, so the targets not yet started were not started; those still connecting were "
         "stopped before erasing, those already erasing went on to their end (stopping them would "
         "leave them without firmware).";
}

// A missing or non-integer field reads as 0, so a finished event without a result counts as
// success.
int32_t NumberField(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
}

// Unlike NumberField, this keeps absence apart from zero, so the table can show dashes for codes
// that were not sent.
std::optional<int32_t> CodeField(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int32_t>();
}

// Expects a non-empty folder; it is called only when a report folder was given.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A lane runs its targets strictly one after another. started marks that the lane has taken one of
// the --jobs places, which it keeps until Exhausted, even in the gap between two targets.
struct Lane {
  std::vector<std::size_t> targets;
  std::size_t next = 0;                    // the next of `targets` to start
  std::unique_ptr<LaneProcess> process;    // the running target's process
  std::size_t current = 0;                 // its target
  bool finishedSeen = false;               // it reported its end
  bool started = false;                    // holds one of the --jobs places
  bool Running() const { return process != nullptr; }
  // True only once the last target has been started and its process has gone.
  bool Exhausted() const { return next >= targets.size() && !Running(); }
};

class LineRun {
 public:
  // Boards and prompts are indexed like plan.targets, and lanes copy the plan's index lists. With
  // --jobs 0 or less, every lane may run at once.
  LineRun(const Options& o, const LinePlan& plan, std::optional<std::string> password)
      : o_(o), plan_(plan), password_(std::move(password)), prompts_(plan.targets.size()) {
    for (const PlannedTarget& t : plan.targets) {
      TargetBoard b;
      b.label = TargetLabel(t.options);
      b.origin = t.origin;
      if (!o.reportFile.empty()) b.report = ReportFileName(t.options);
      boards_.push_back(std::move(b));
    }
    for (const std::vector<std::size_t>& targets : plan.lanes) {
      Lane lane;
      lane.targets = targets;
      lanes_.push_back(std::move(lane));
    }
    jobs_ = o.jobs > 0 ? static_cast<std::size_t>(o.jobs) : lanes_.size();
  }
  ~LineRun() {
    if (password_) engine::WipeSecret(*password_);
  }

  const std::vector<TargetBoard>& Boards() const { return boards_; }

  // Each turn starts what it can first, so a lane whose process ended in the last wait moves on to
  // its next target. The loop ends when no process runs: either every lane is exhausted, or
  // stopping keeps StartLanes from starting more. Boards still Waiting then become NotStarted
  // before the summary is made.
  LineSummary Run(LineView& view) {
    view_ = &view;
    for (;;) {
      StartLanes();
      if (!AnyRunning()) break;
      Wait();
      ApplySignals();
    }
    for (std::size_t i = 0; i < boards_.size(); ++i) {
      if (boards_[i].phase == TargetPhase::Waiting) {
        boards_[i].phase = TargetPhase::NotStarted;
        view_->Changed(i);
      }
    }
    return SummarizeLine(boards_, stopReason_);
  }

 private:
  bool AnyRunning() const {
    for (const Lane& lane : lanes_) {
      if (lane.Running()) return true;
    }
    return false;
  }

  // Lanes keep their place until their last target has run.
  void StartLanes() {
    if (stopping_) return;
    // Counts the places already held, so a lane between two targets keeps its place and a new lane
    // starts only while fewer than jobs_ are held. With jobs 1 and lanes A and B, A takes the
    // place and B waits until A is exhausted.
    std::size_t places = 0;
    for (const Lane& lane : lanes_) places += lane.started && !lane.Exhausted() ? 1 : 0;
    for (Lane& lane : lanes_) {
      if (lane.Running() || lane.Exhausted()) continue;
      if (!lane.started) {
        if (places >= jobs_) continue;
        lane.started = true;
        ++places;
      }
      StartNext(lane);
      // A target that fails to start can set stopping_ through AfterFailure, and then no further
      // lane starts.
      if (stopping_) return;
    }
  }

  void StartNext(Lane& lane) {
    // next advances before the start can fail, so a target whose process could not start is not
    // retried.
    const std::size_t i = lane.targets[lane.next++];
    TargetBoard& b = boards_[i];
    b.started = Clock::now();
    b.phase = TargetPhase::Connecting;
    // Each target gets the password file's password once, as one update does.
    prompts_[i] = std::make_unique<TerminalPrompts>(o_.yes, ::isatty(STDIN_FILENO) != 0, password_);
    const std::string report = b.report.empty() ? std::string() : InFolder(o_.reportFile, b.report);
    auto process = std::make_unique<LaneProcess>();
    // A start failure ends the target as failed, with the output-file status and the process's
    // message. The lane is left without a process, so the next turn of StartLanes moves it on to
    // its next target.
    if (const std::string e = process->Start(LaneArguments(plan_.targets[i].options, report)); !e.empty()) {
      view_->Changed(i);
      Ended(i, kExitOutputFile, e);
      return;
    }
    lane.process = std::move(process);
    lane.current = i;
    lane.finishedSeen = false;
    view_->Changed(i);
  }

  // Polls both pipes of every running lane for up to kPollMs, so signals are checked at least that
  // often. A timeout or a poll error returns with nothing read.
  void Wait() {
    std::vector<pollfd> fds;
    for (const Lane& lane : lanes_) {
      if (!lane.Running()) continue;
      for (int fd : {lane.process->EventsFd(), lane.process->TextFd()}) fds.push_back({fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), kPollMs) <= 0) return;
    // Each lane reads only the poll entries whose descriptor is one of its own two. A lane whose
    // output has ended is reaped after its last lines were handled, so a finished event read in
    // the same turn still counts.
    for (Lane& lane : lanes_) {
      if (!lane.Running()) continue;
      for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        std::vector<std::string> lines;
        if (p.fd == lane.process->EventsFd()) {
          lane.process->ReadEvents(lines);
          for (const std::string& line : lines) EventLine(lane, line);
        } else if (p.fd == lane.process->TextFd()) {
          lane.process->ReadText(lines);
          for (const std::string& line : lines) view_->Text(lane.current, line);
        }
      }
      if (lane.process->OutputEnded()) LaneProcessEnded(lane);
    }
  }

  // Collects the child's exit status and drops the process, which frees the lane for its next
  // target. Without a finished event, the target is failed with that exit status.
  void LaneProcessEnded(Lane& lane) {
    const int status = lane.process->Wait();
    lane.process.reset();
    if (!lane.finishedSeen) {
      Ended(lane.current, status, "The update of this target ended without a result (exit status " +
                                      std::to_string(status) + ").");
    }
  }

  // A target that ended without its update's own end.
  void Ended(std::size_t i, int status, const std::string& message) {
    // The view gets a finished event with event, result and message, just like one a child sends.
    TargetBoard& b = boards_[i];
    b.ended = Clock::now();
    b.phase = TargetPhase::Failed;
    b.result = status;
    b.message = message;
    view_->Event(i, Json{{"event", "finished"}, {"result", status}, {"message", message}});
    AfterFailure(i);
  }

  // Only the first failure stops the line, and only under --stop-on-failure, so later failures
  // keep the first reason. Running children are sent SIGUSR1 here, whereas a user interrupt
  // forwards SIGINT.
  void AfterFailure(std::size_t i) {
    if (!o_.stopOnFailure || stopping_) return;
    stopping_ = true;
    stopReason_ = StopOnFailureReason(boards_[i].label);
    view_->Notice(stopReason_);
    for (const Lane& lane : lanes_) {
      if (lane.Running()) lane.process->Signal(SIGUSR1);
    }
  }

  // A line that is not a JSON object is shown as the child's text. Question and password requests
  // are answered at once and are not passed to the view.
  void EventLine(Lane& lane, const std::string& line) {
    const std::size_t i = lane.current;
    Json event = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!event.is_object()) {
      view_->Text(i, line);
      return;
    }
    const std::string name = TextField(event, "event");
    if (name == kAskQuestionEvent) return AskQuestion(lane, event);
    if (name == kAskPasswordEvent) return AskPassword(lane);
    TargetBoard& b = boards_[i];
    if (name == "status") {
      const std::string text = TextField(event, "text");
      for (const PhaseStart& p : kPhaseStarts) {
        // rfind at position 0 tests for a prefix without scanning the rest of the text.
        if (text.rfind(p.prefix, 0) == 0) b.phase = p.phase;
      }
    } else if (name == "progress") {
      b.records = NumberField(event, "records");
      b.totalRecords = NumberField(event, "totalRecords");
      b.bytes = NumberField(event, "bytes");
      b.totalBytes = NumberField(event, "totalBytes");
      // Only the first progress event sets storingSince, marking when the transfer began.
      if (b.storingSince == Clock::time_point{}) b.storingSince = Clock::now();
    } else if (name == "finished") {
      lane.finishedSeen = true;
      b.ended = Clock::now();
      b.result = NumberField(event, "result");
      b.phase = b.result == 0 ? TargetPhase::Succeeded : TargetPhase::Failed;
      b.message = TextField(event, "message");
      b.major = CodeField(event, "major");
      b.minor = CodeField(event, "minor");
      b.detail = TextField(event, "detail");
    }
    view_->Event(i, event);
    // The flag is cleared only after the view has seen the event, so the view reads the value that
    // the last AskQuestion left.
    if (name == "question") b.questionShown = false;
    // Failure handling comes after the view, so the failed row is shown before any stop notice.
    if (name == "finished" && b.result != 0) AfterFailure(i);
  }

  // Always offered as Yes/No. The view is paused around the prompt so its output does not mix with
  // the question, and the answer goes back on the child's input.
  void AskQuestion(Lane& lane, const Json& event) {
    const std::size_t i = lane.current;
    engine::MessageBoxRequest box;
    // Which target asks is in the caption: "[COM2 - Error]".
    box.caption = boards_[i].label + " - " + TextField(event, "caption");
    box.text = TextField(event, "text");
    box.buttons = engine::MessageBoxButtons::YesNo;
    view_->Pause();
    TerminalPrompts& prompts = *prompts_[i];
    const engine::MessageBoxAnswer answer = prompts.Answer(box);
    boards_[i].questionShown = prompts.LastQuestionShown();
    lane.process->Answer(QuestionAnswerLine(answer, prompts.LastQuestionShown(), prompts.AnswerNote()));
    view_->Resume();
  }

  void AskPassword(Lane& lane) {
    const std::size_t i = lane.current;
    view_->Pause();
    TerminalPrompts& prompts = *prompts_[i];
    // The label prefix is printed only when stdin is a terminal and the line has no password of
    // its own. Both the reply line and the password are wiped once sent.
    if (::isatty(STDIN_FILENO) != 0 && !password_) std::fprintf(stderr, "[%s] ", boards_[i].label.c_str());
    std::optional<std::string> password = prompts.Password();
    std::string line = PasswordAnswerLine(password, prompts.PasswordNote());
    lane.process->Answer(line);
    engine::WipeSecret(line);
    if (password) engine::WipeSecret(*password);
    view_->Resume();
  }

  // Each interrupt received since the last turn is handled once. The first one sets the stop
  // reason and notice, and every one is forwarded as SIGINT to the running children. A hang-up is
  // handled once, and its reason is used only if nothing else stopped the line first.
  void ApplySignals() {
    const SignalsSeen seen = SignalsSoFar();
    for (; interruptsSeen_ < seen.interrupts; ++interruptsSeen_) {
      if (!stopping_) {
        stopping_ = true;
        stopReason_ = kAbortReason;
        view_->Notice(kAbortNotice);
      }
      StopAsking();
      Forward(SIGINT);
    }
    if (seen.hangUp && !hangUpSeen_) {
      hangUpSeen_ = true;
      if (!stopping_) stopReason_ = kHangUpReason;
      stopping_ = true;
      StopAsking();
      Forward(SIGHUP);
    }
  }

  void StopAsking() {
    for (auto& p : prompts_) {
      if (p) p->StopAsking();
    }
  }

  void Forward(int signal) {
    for (const Lane& lane : lanes_) {
      if (lane.Running()) lane.process->Signal(signal);
    }
  }

  // These are held by reference, so the options and plan must outlive the run, as they do in
  // RunLine.
  const Options& o_;
  const LinePlan& plan_;
  std::optional<std::string> password_;
  std::vector<std::unique_ptr<TerminalPrompts>> prompts_;
  std::vector<TargetBoard> boards_;
  std::vector<Lane> lanes_;
  std::size_t jobs_ = 1;
  LineView* view_ = nullptr;
  bool stopping_ = false;
  std::string stopReason_;
  // Counts the interrupts already handled, compared with the running total from SignalsSoFar.
  int interruptsSeen_ = 0;
  bool hangUpSeen_ = false;
};

int Refuse(int status, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

}  // namespace

// Every step that can refuse the line runs before the first child starts, in this order: the trace
// option, the plan, the release checks, the password and the report folder. Each refusal returns
// its own status.
int RunLine(const Options& o) {
  if (!o.traceFile.empty()) return Refuse(kExitUsage, "--trace: for one update only, not for a line");
  const LinePlan plan = BuildLinePlan(o);
  if (plan.exitCode != 0) return Refuse(plan.exitCode, plan.message);
  std::vector<KeptFile> kept;
  int status = kExitOk;
  if (const std::string e = CheckLine(plan, status, kept); !e.empty()) return Refuse(status, e);
  std::optional<std::string> password;
  if (const int s = ReadPasswordOption(o, password); s != kExitOk) return s;
  // The password file joins the release files in kept, and kept is passed to PrepareReportFolder.
  kept.push_back({o.passwordFile, "the password file"});
  if (!o.reportFile.empty()) {
    std::vector<std::string> names;
    for (const PlannedTarget& t : plan.targets) names.push_back(ReportFileName(t.options));
    if (const std::string e = PrepareReportFolder(o.reportFile, names, kept); !e.empty()) {
      if (password) engine::WipeSecret(*password);
      return Refuse(kExitOutputFile, "Cannot write the reports in " + o.reportFile + ": " + e);
    }
  }
  const std::string start = UtcNow();
  LineRun run(o, plan, password);
  // The run took its own copy of the password by value, so the local one is wiped straight away.
  if (password) engine::WipeSecret(*password);
  // Uses JSON when asked; otherwise the terminal view when stdout is a terminal, else plain text.
  const ViewKind kind = o.json ? ViewKind::Json : ::isatty(STDOUT_FILENO) ? ViewKind::Terminal : ViewKind::Plain;
  const std::unique_ptr<LineView> view =
      MakeLineView(kind, run.Boards(), o.verbosity == Verbosity::Quiet, stdout, stderr);
  // Signals are caught only from here on, after every check and just before the first child
  // starts.
  CatchRunSignals();
  const LineSummary summary = run.Run(*view);
  view->Summary(summary);
  // A summary file that cannot be written is reported but does not change the exit status.
  if (!o.reportFile.empty() && !WriteLineSummary(o.reportFile, run.Boards(), summary, {start, UtcNow()})) {
    std::fprintf(stderr, "Cannot write the summary file %s\n", InFolder(o.reportFile, kSummaryFileName).c_str());
  }
  return summary.exitStatus;
}

}  // namespace cli
