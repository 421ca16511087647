// A whole line against the stand-in target: the same release updated with
// `tessaran-cli update` on one paced port, then on four paced ports at once
// (one process per port), and the ratio of the wall times, four lanes over
// one lane. The ports pace every byte at 19200 baud, so a lane's time is
// mostly the line's; four lanes should take about the time of one. Each
// measurement is the best of a few, taken in turns, for a steadier ratio on
// a busy machine. Everything happens in a private, temporary ports folder.
// Exit status: 0; 1 when a run failed; 2 when the ratio missed its goal.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "release_plan.h"
#include "release_writer.h"
#include "zvpsim/simulator.h"

namespace {

constexpr int kLanes = 4;
constexpr int kRounds = 2;
constexpr uint32_t kLineBaud = 19200;
// About 12 KiB: some seconds on a paced 19200-baud line.
constexpr int32_t kRecords = 48;
constexpr uint32_t kRecordSize = 256;
// Four lanes within a quarter more than one lane's time.
constexpr double kGoalRatio = 1.25;

// Runs tessaran-cli with `args`, output dropped: its wall time in seconds,
// or a negative value when it failed.
double TimedRun(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  std::string program = TESSARAN_CLI;
  argv.push_back(program.data());
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(devNull, fd);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tessaran-line-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

  releasegen::ReleasePlan plan;
  plan.outDir = dir + "/rel";
  plan.recordCount = kRecords;
  plan.recordSizes = {kRecordSize};
  std::filesystem::create_directories(plan.outDir);
  std::string error;
  if (releasegen::WriteRelease(plan, error) != 0) {
    std::fprintf(stderr, "line-bench: %s\n", error.c_str());
    return 1;
  }
  const std::string dat = plan.outDir + "/" + plan.datName;

  zvpsim::Scenario paced;
  paced.line.baud = kLineBaud;
  paced.pacing = true;
  std::vector<std::unique_ptr<zvpsim::Simulator>> sims;
  for (int port = 1; port <= kLanes; ++port) {
    auto sim = std::make_unique<zvpsim::Simulator>(paced);
    sim->SetHistory(zvpsim::History::kCountOnly);
    if (sim->Start(port, &error) != 0) {
      std::fprintf(stderr, "line-bench: COM%d: %s\n", port, error.c_str());
      return 1;
    }
    sims.push_back(std::move(sim));
  }

  const std::string ports = "1-" + std::to_string(kLanes);
  double one = 1e9;
  double four = 1e9;
  bool failed = false;
  for (int round = 0; round < kRounds && !failed; ++round) {
    const double a = TimedRun({"update", "--dat", dat, "--port", "1", "-q"});
    const double b = TimedRun({"update", "--dat", dat, "--ports", ports, "-q"});
    failed = a < 0 || b < 0;
    one = std::min(one, a);
    four = std::min(four, b);
  }
  sims.clear();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (failed) {
    std::fprintf(stderr, "line-bench: an update failed\n");
    return 1;
  }
  const double ratio = four / one;
  std::printf("line-bench: %d records of %u B at %u baud, paced; best of %d in turns\n", kRecords, kRecordSize,
              kLineBaud, kRounds);
  std::printf("  one lane (--port 1)          %8.2f s\n", one);
  std::printf("  %d lanes (--ports %s)       %8.2f s\n", kLanes, ports.c_str(), four);
  std::printf("  ratio, %d lanes / one lane    %8.3f   (goal: at most %.2f)\n", kLanes, ratio, kGoalRatio);
  return ratio <= kGoalRatio ? 0 : 2;
}
