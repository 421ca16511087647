// How a line's run shows itself: on a terminal one row per target redrawn
// in place (port, rack and slot, phase, bar, percent, rate, time left) with
// messages above the rows; without one, lines prefixed with the target;
// with --json, each target's events with a "target" field. All end with
// the summary.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "line_board.h"
#include "run_view.h"

namespace cli {

class LineView {
 public:
  virtual ~LineView() = default;
  // A target's event as its process wrote it, after the board took it in.
  virtual void Event(std::size_t target, const nlohmann::ordered_json& event) = 0;
  // A line of a target's other output (its error stream).
  virtual void Text(std::size_t target, const std::string& line) = 0;
  // The target's board changed without an event (started, not started).
  virtual void Changed(std::size_t target) = 0;
  // Around a question asked on the terminal.
  virtual void Pause() {}
  virtual void Resume() {}
  // What the line itself says.
  virtual void Notice(const std::string& text) = 0;
  virtual void Summary(const LineSummary& summary) = 0;
};

// `boards` outlives the view. `quiet`: only results and the summary.
std::unique_ptr<LineView> MakeLineView(ViewKind kind, const std::vector<TargetBoard>& boards, bool quiet,
                                       FILE* out, FILE* err);

// One row of the terminal view, `labelWidth` wide in its first column.
std::string TargetRow(const TargetBoard& board, std::size_t labelWidth);

}  // namespace cli
