// Runs tessaran-cli as its own process, as a script or a user at a terminal
// would, and collects what it printed and how it exited.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli_test {

struct ProcessOutcome {
  int exitCode = -1;  // 128 + the signal when a signal ended it
  std::string out;    // on a terminal: everything the terminal showed
  std::string err;
};

// Done once, as soon as the output so far satisfies `when`.
struct Step {
  std::function<bool(const ProcessOutcome& soFar)> when;
  int signal = 0;              // sent to the program, if not 0
  bool closeOutput = false;    // the reader goes away: the pipe of standard
                               // output is closed, or the terminal hung up
  std::function<void()> also;  // anything else the test does at that moment
  std::string type;            // typed on the terminal (onTerminal runs only)
};

using OutputTest = std::function<bool(const ProcessOutcome& soFar)>;
inline Step SignalWhen(OutputTest when, int signal) { return {std::move(when), signal, false, {}, {}}; }
inline Step CloseOutputWhen(OutputTest when) { return {std::move(when), 0, true, {}, {}}; }
inline Step DoWhen(OutputTest when, std::function<void()> also) {
  return {std::move(when), 0, false, std::move(also), {}};
}
inline Step TypeWhen(OutputTest when, std::string text) { return {std::move(when), 0, false, {}, std::move(text)}; }

struct RunSetup {
  // Standard input, output and error on a pseudo-terminal that is the
  // program's controlling terminal (else input empty, output and error on
  // pipes).
  bool onTerminal = false;
  std::vector<Step> steps;  // in order; each waits for the one before
};

ProcessOutcome RunCli(const std::vector<std::string>& args, RunSetup setup);

// Runs the program with `args` (standard input empty, not a terminal).
// `interruptWhen`, if set, is asked after each chunk of standard output and
// sends SIGINT once when it returns true.
ProcessOutcome RunCli(const std::vector<std::string>& args,
                      std::function<bool(const std::string& outSoFar)> interruptWhen = {});

}  // namespace cli_test
