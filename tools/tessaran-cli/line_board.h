// What a line's run knows of each of its targets while it runs and at its
// end: what the views show and the summary reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class TargetPhase {
  Waiting,     // its lane has not reached it yet
  Connecting,  // started; searching for the target
  Preparing,   // connected: CPU state, boot mode, baud
  Erasing,
  Storing,
  Verifying,
  Succeeded,
  Failed,
  NotStarted,  // the line stopped before its turn
};

// The phase's word in the rows and the summary.
const char* PhaseWord(TargetPhase phase);
bool IsOver(TargetPhase phase);

struct TargetBoard {
  using Clock = std::chrono::steady_clock;
  std::string label;    // TargetLabel
  std::string origin;   // where the plan gave it
  std::string report;   // its report's file name in the report folder, if any
  TargetPhase phase = TargetPhase::Waiting;
  int32_t records = 0;
  int32_t totalRecords = 0;
  int32_t bytes = 0;
  int32_t totalBytes = 0;
  Clock::time_point started{};
  Clock::time_point storingSince{};  // first progress of its transfer
  Clock::time_point ended{};
  // At its end: the update's result (or the command line's exit status
  // when it ended before its update began), texts and codes.
  int32_t result = 0;
  std::string message;
  std::optional<int32_t> major;
  std::optional<int32_t> minor;
  std::string detail;
  // Its last question was asked on the terminal (shown there already).
  bool questionShown = false;

  double Seconds() const;  // from its start to its end (or now)
};

// The summary of the whole line.
struct LineSummary {
  int exitStatus = 0;
  // The first failed target in plan order, if one failed.
  std::optional<std::size_t> firstFailed;
  // Why targets were not started, if some were not ("--stop-on-failure ...").
  std::string stopReason;
};

// The exit status of a line: 0 when every target succeeded, else the result
// of the first target in plan order that did not.
LineSummary SummarizeLine(const std::vector<TargetBoard>& boards, const std::string& stopReason);

// The table at the end: target, result, codes, time; then which target the
// exit status comes from.
std::string SummaryTable(const std::vector<TargetBoard>& boards, const LineSummary& summary);

}  // namespace cli
