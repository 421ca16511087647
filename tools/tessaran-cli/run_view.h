// How a run shows itself: a progress line redrawn in place on a terminal,
// plain lines otherwise, or one JSON object per event for programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/message_box.h"
#include "engine/result_texts.h"

namespace cli {

struct RunTotals {
  int32_t records = 0;
  int32_t bytes = 0;
};

class RunView {
 public:
  virtual ~RunView() = default;
  virtual void Status(const std::string& text) = 0;
  virtual void Progress(int32_t records, int32_t bytes) = 0;
  virtual void Connected() = 0;
  // A question of the engine and the answer it got (empty for an OK box).
  // `shownOnTerminal`: the question was asked on the terminal, which shows
  // it and the typed answer already.
  virtual void Question(const engine::MessageBoxRequest& box, const std::string& answer,
                        bool shownOnTerminal) = 0;
  // Something the command line itself says (abort requested, ...).
  virtual void Notice(const std::string& text) = 0;
  // Why the serial port failed, as named fields (device, cause, ...), shown
  // before Finished when the port was the cause. Text views show the
  // detail line instead.
  virtual void PortProblem(const std::vector<std::pair<std::string, std::string>>& /*fields*/) {}
  // `detail`: what the message cannot tell (empty if nothing).
  // `texts`: the message and the codes the failure display shows.
  virtual void Finished(int32_t result, const engine::FailureTexts& texts, const std::string& detail) = 0;
};

enum class ViewKind { Terminal, Plain, Json };

std::unique_ptr<RunView> MakeRunView(ViewKind kind, RunTotals totals, FILE* out, FILE* err);

// `view` showing only the run's result, the cause of a port failure and
// what the command line itself says (-q): no status texts, progress or
// questions answered without asking.
std::unique_ptr<RunView> OnlyTheResult(std::unique_ptr<RunView> view);

// The terminal's progress line: bar, percent, records and bytes against the
// totals, rate and time left.
std::string ProgressLine(int32_t records, int32_t bytes, RunTotals totals, double elapsedSeconds);

}  // namespace cli
