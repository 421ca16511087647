// A line: the targets of one `update` with several ports or a plan file, in
// plan order, grouped into lanes by port (the targets of one port, modules
// of one rack behind its CPU, run one after another).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli_options.h"
#include "output_files.h"
#include "plan_file.h"

namespace cli {

struct LinePlan {
  std::vector<PlannedTarget> targets;
  // Each lane: indexes into `targets`, in plan order; lanes in the order of
  // their first target.
  std::vector<std::vector<std::size_t>> lanes;
  int exitCode = 0;  // 0, or the exit status with `message`
  std::string message;
};

// The targets of --port, --ports and --plan, in that order.
LinePlan BuildLinePlan(const Options& options);

// How a target is named to the user: "COM3", "COM3 rack 0 slot 2",
// "/dev/ttyUSB0 rack 1 slot 4".
std::string TargetLabel(const Options& target);
// The name of a target's report in the report folder: "COM3.json",
// "COM3-rack0-slot2.json", "dev-ttyUSB0.json".
std::string ReportFileName(const Options& target);

// The arguments of the process that runs one target (see LaneProcess):
// its release, port, module and settings, never a password.
std::vector<std::string> LaneArguments(const Options& target, const std::string& reportPath);

// Checks every target as one update checks itself before it connects: its
// release (the DAT file and the whole of every EMF file), its settings and
// its rack and slot. Empty, or the first problem, naming the target; the
// exit status goes to `exitCode`. `kept` gets every release's files.
std::string CheckLine(const LinePlan& plan, int& exitCode, std::vector<KeptFile>& kept);

}  // namespace cli
