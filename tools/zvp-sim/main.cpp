// zvp-sim: a stand-in target device on a pseudo-terminal.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
  // One target per port, each with its own state, faults and line.
  std::vector<std::unique_ptr<zvpsim::Simulator>> sims;
  for (const zvpsim::PortTarget& target : options.targets) {
    auto sim = std::make_unique<zvpsim::Simulator>(target.scenario);
    // A rehearsal can be long; its trace, if any, goes to the file.
    sim->SetHistory(zvpsim::History::kCountOnly);
    if (sim->Start(target.port, &error) != 0) {
      std::fprintf(stderr, "zvp-sim: COM%d: %s\n", target.port, error.c_str());
      return kExitStartFailed;
    }
    std::printf("%s\n", sim->DevicePath().c_str());
    std::fprintf(stderr, "zvp-sim: COM%d is %s; serving at %u baud until stopped\n", target.port,
                 sim->LinkPath().c_str(), target.scenario.line.baud);
    sims.push_back(std::move(sim));
  }
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  for (std::size_t i = 0; i < sims.size(); ++i) {
    sims[i]->Stop();
    std::fprintf(stderr, "zvp-sim: COM%d stopped, %zu exchanges traced\n", options.targets[i].port,
                 sims[i]->TraceCount());
  }
  return 0;
}
