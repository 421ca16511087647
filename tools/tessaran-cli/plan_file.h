// A line's plan file, in TOML: the keys before the first [[target]] apply
// to every target, each [[target]] table is one target, in order:
//
//   dat = "rel/firmware.dat"      # relative paths: from the plan's folder
//   [[target]]
//   port = "COM1"
//   [[target]]
//   port = 2
//   rack = 0
//   slot = 3
//   parity = "odd"
//
// A key is an option of `update` without its dashes, checked as there; a
// target must name its port. Errors name the file and the line.
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace cli {

struct PlannedTarget {
  Options options;     // one update's options: the command line's, then the plan's
  std::string origin;  // where it was given: "plan.toml:7", "--port 3"
};

struct PlanFileOutcome {
  std::vector<PlannedTarget> targets;
  int exitCode = 0;   // 0, or kExitBadValue with `message`
  std::string message;
};

// Reads `path`; every target starts from `base`.
PlanFileOutcome ReadPlanFile(const std::string& path, const Options& base);
// The same from text already read; `path` names it and anchors relative paths.
PlanFileOutcome ParsePlanText(const std::string& text, const std::string& path, const Options& base);

}  // namespace cli
