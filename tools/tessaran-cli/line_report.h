// The report folder of a line (--report DIR): one run report per target,
// written by the target's own process, and summary.json, written at the
// end. Checked before anything is sent, as a single report is: no file in it
// may be a release's file or the password file, and a name that is a
// symbolic link is replaced, never written through.
#pragma once

#include <string>
#include <vector>

#include "json_object.h"
#include "line_board.h"
#include "output_files.h"

namespace cli {

inline constexpr const char* kSummaryFileName = "summary.json";

// Makes the folder if it is missing (its parent must exist). A folder that
// is a symbolic link is refused: someone else could point it anywhere.
// Then checks that each of `names` and the summary can be written there.
// Empty, or what is wrong.
std::string PrepareReportFolder(const std::string& folder, const std::vector<std::string>& names,
                                const std::vector<KeptFile>& kept);

// The summary as one JSON object: `event` names it in the event stream
// ("summary"), empty for the summary file.
JsonObject LineSummaryJson(const std::vector<TargetBoard>& boards, const LineSummary& summary,
                           const std::string& event);

struct LineTimes {
  std::string start;  // ISO 8601, UTC
  std::string end;
};

// Replaces folder/summary.json in one step; false if it cannot.
bool WriteLineSummary(const std::string& folder, const std::vector<TargetBoard>& boards,
                      const LineSummary& summary, const LineTimes& times);

}  // namespace cli
