// Runs tessaran-cli as its own process, as a script would, and collects what
// it printed and how it exited.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli_test {

struct ProcessOutcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` (standard input empty, not a terminal).
// `interruptWhen`, if set, is asked after each chunk of standard output and
// sends SIGINT once when it returns true.
ProcessOutcome RunCli(const std::vector<std::string>& args,
                      std::function<bool(const std::string& outSoFar)> interruptWhen = {});

}  // namespace cli_test
