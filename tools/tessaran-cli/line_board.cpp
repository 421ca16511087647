/*
 * Turns each target's board into the words, exit status and end-of-line table that the views and
 * reports show. SummarizeLine picks the exit status from the boards in plan order. SummaryTable
 * reads that summary back to name the target the status came from, so both must get the same
 * boards vector. Seconds measures on the steady clock, where a zero time point means a mark not
 * yet set.
 */
#include "line_board.h"

#include <algorithm>
#include <cstdio>

#include "engine/update_result.h"

namespace cli {
namespace {

constexpr const char* kNoCode = "---";

// Rounds to the nearest whole second and prints minutes:seconds: 125.6 s becomes 126 and prints as
// 2:06. Minutes are never folded into hours, so 3725 s prints as 62:05.
std::string Duration(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// Fills the result column. A succeeded target always shows 0, a failed one shows its own result
// number, and any other phase falls back to its phase word.
std::string ResultText(const TargetBoard& b) {
  switch (b.phase) {
    case TargetPhase::Succeeded: return "0 succeeded";
    case TargetPhase::Failed: return std::to_string(b.result) + " failed";
    case TargetPhase::NotStarted: return "not started";
    default: return PhaseWord(b.phase);
  }
}

// Codes that were never reported show as dashes, so the columns stay filled.
std::string Code(const std::optional<int32_t>& code) { return code ? std::to_string(*code) : kNoCode; }

}  // namespace

// The empty string is returned only for a value outside the enum.
const char* PhaseWord(TargetPhase phase) {
  switch (phase) {
    case TargetPhase::Waiting: return "waiting";
    case TargetPhase::Connecting: return "connecting";
    case TargetPhase::Preparing: return "preparing";
    case TargetPhase::Erasing: return "erasing";
    case TargetPhase::Storing: return "storing";
    case TargetPhase::Verifying: return "verifying";
    case TargetPhase::Succeeded: return "done";
    case TargetPhase::Failed: return "failed";
    case TargetPhase::NotStarted: return "not started";
  }
  return "";
}

// These are the three phases after which a board no longer changes: a finished run, either way, or
// a target that never started.
bool IsOver(TargetPhase phase) {
  return phase == TargetPhase::Succeeded || phase == TargetPhase::Failed || phase == TargetPhase::NotStarted;
}

// A board that never started has a zero start and counts 0 seconds. One still running counts up to
// now, so its value grows between calls until ended is set.
double TargetBoard::Seconds() const {
  if (started == Clock::time_point{}) return 0;
  const Clock::time_point end = ended == Clock::time_point{} ? Clock::now() : ended;
  return std::chrono::duration<double>(end - started).count();
}

// A failure outranks a target left unstarted. With a failed target at index 3 and an unstarted one
// at 1, the status is target 3's result and firstFailed is 3. With no failure but an unstarted
// target, firstFailed points at the first unstarted one, so the table can still name a source.
// With neither, exitStatus stays 0 and firstFailed stays empty.
LineSummary SummarizeLine(const std::vector<TargetBoard>& boards, const std::string& stopReason) {
  LineSummary s;
  s.stopReason = stopReason;
  std::optional<std::size_t> firstNotStarted;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    if (boards[i].phase == TargetPhase::Failed && !s.firstFailed) s.firstFailed = i;
    if (boards[i].phase == TargetPhase::NotStarted && !firstNotStarted) firstNotStarted = i;
  }
  if (s.firstFailed) {
    s.exitStatus = boards[*s.firstFailed].result;
  } else if (firstNotStarted) {
    // Only an abort by the user leaves targets unstarted without a failure.
    s.exitStatus = engine::ResultCode(engine::UpdateResult::kAborted);
    s.firstFailed = firstNotStarted;
  }
  return s;
}

std::string SummaryTable(const std::vector<TargetBoard>& boards, const LineSummary& summary) {
  // The target column is at least as wide as its six-character heading "Target", else as wide as
  // the longest label. snprintf cuts any row longer than the 512-byte buffer.
  std::size_t width = 6;
  for (const TargetBoard& b : boards) width = std::max(width, b.label.size());
  const int w = static_cast<int>(width);
  std::string table;
  char line[512];
  std::snprintf(line, sizeof line, "%-*s  %-12s  %-5s  %-5s  %s\n", w, "Target", "Result", "Major", "Minor", "Time");
  table += line;
  for (const TargetBoard& b : boards) {
    // Only targets that ran show a time; waiting or unstarted ones show a dash.
    const bool ran = b.phase == TargetPhase::Succeeded || b.phase == TargetPhase::Failed;
    std::snprintf(line, sizeof line, "%-*s  %-12s  %-5s  %-5s  %s\n", w, b.label.c_str(), ResultText(b).c_str(),
                  Code(b.major).c_str(), Code(b.minor).c_str(), ran ? Duration(b.Seconds()).c_str() : "-");
    table += line;
  }
  if (!summary.stopReason.empty()) table += summary.stopReason + "\n";
  // firstFailed is empty only when no board failed or stayed unstarted, which is what
  // SummarizeLine guarantees.
  if (!summary.firstFailed) {
    table += "All " + std::to_string(boards.size()) + " targets succeeded.\n";
  } else {
    // The closing sentence follows the board's phase: either a failed target, or the unstarted one
    // that SummarizeLine chose when nothing failed.
    const TargetBoard& b = boards[*summary.firstFailed];
    table += "Exit status " + std::to_string(summary.exitStatus) + ": from " + b.label + " (" + b.origin + "), " +
             (b.phase == TargetPhase::Failed ? "the first target in plan order that failed."
                                             : "the first target in plan order that was not updated.") +
             "\n";
  }
  return table;
}

}  // namespace cli
