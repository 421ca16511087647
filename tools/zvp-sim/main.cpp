// zvp-sim: a stand-in target device on a pseudo-terminal.
#include <signal.h>

#include <cstdio>
#include <string>

#include "cli_options.h"
#include "zvpsim/simulator.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitStartFailed = 1;

// Blocks SIGINT and SIGTERM in every thread, so that sigwait below receives them.
sigset_t BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  zvpsim::CliOptions options;
  std::string error;
  if (!zvpsim::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "zvp-sim: %s\nRun 'zvp-sim --help' for the options.\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(zvpsim::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(zvpsim::VersionText().c_str(), stdout);
    return 0;
  }
  const sigset_t stopSignals = BlockStopSignals();
  zvpsim::Simulator sim(options.scenario);
  // A rehearsal can be long; its trace, if any, goes to the file.
  sim.SetHistory(zvpsim::History::kCountOnly);
  if (sim.Start(options.port, &error) != 0) {
    std::fprintf(stderr, "zvp-sim: %s\n", error.c_str());
    return kExitStartFailed;
  }
  std::printf("%s\n", sim.DevicePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "zvp-sim: COM%d is %s; serving at %u baud until stopped\n", options.port,
               sim.LinkPath().c_str(), options.scenario.line.baud);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  sim.Stop();
  std::fprintf(stderr, "zvp-sim: stopped, %zu exchanges traced\n", sim.TraceCount());
  return 0;
}
