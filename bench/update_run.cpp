/*
 * Runs one benchmarked update from start to end: it generates and checks a release, starts the
 * simulated target on a port, and runs the engine on a worker thread with the bench window, a
 * counting ZVP API and the tallying clock. It then compares the target's trace and the window's
 * record against the report. The report is ok only when ProblemOf finds nothing, and each early
 * failure returns with ok false and the problem set.
 */
#include "update_run.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "bench_window.h"
#include "engine/update_engine.h"
#include "engine/update_worker.h"
#include "release_writer.h"
#include "zvpsim/simulator.h"

namespace bench {
namespace {

constexpr const char* kTargetType = "ZVPSIM";
// Added to the data-record count that each file gets from the firmware size.
constexpr int32_t kIdAndEndRecords = 2;
constexpr int32_t kTimeoutSeconds = 60;  // erase and verification
// These two settings indices and the two link codes below describe the same framing, and they must
// match the odd parity and one stop bit in ScenarioFor.
constexpr int32_t kParityOdd = 1;        // settings index
constexpr int32_t kOneStopBit = 0;       // settings index
constexpr uint8_t kOddParityCode = 1;    // link code
constexpr uint8_t kOneStopBitCode = 0;   // link code

// The figure covers the whole process, so the in-process simulator's threads are counted too.
double ProcessCpuMs() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool WriteReleaseFor(const UpdateRunPlan& plan, const std::string& dir,
                     firmware::FirmwareDescriptor& descriptor, std::string& problem) {
  releasegen::ReleasePlan release;
  release.outDir = dir;
  release.emfCount = plan.emfFiles;
  release.recordSizes = {plan.recordSize};
  // Integer division truncates; for example, 262144 bytes with 256-byte records in 8 files give
  // 128 + 2 = 130 records per file.
  release.recordCount = static_cast<int32_t>(plan.firmwareBytes / plan.recordSize / plan.emfFiles) +
                        kIdAndEndRecords;
  release.dat.target = kTargetType;
  if (releasegen::WriteRelease(release, problem) != 0) return false;
  // The engine later uses the descriptor parsed here, and a failure in either step is reported
  // with one fixed text.
  if (descriptor.Parse(dir + "/" + release.datName) != 0 || descriptor.CheckEmfFiles(dir) != 0) {
    problem = "the generated release does not check";
    return false;
  }
  return true;
}

// The target at the run's rate with odd parity, doing its own work (erase,
// verification) at once, so that only the line and the prescribed waits
// take time.
zvpsim::Scenario ScenarioFor(const UpdateRunPlan& plan) {
  zvpsim::Scenario s;
  s.line.baud = plan.baud;
  s.line.parity = zvpsim::Parity::kOdd;
  s.line.stopBits = 1;
  s.targetType = kTargetType;
  s.pacing = plan.paced;
  s.eraseMs = 0;
  s.verifyMs = 0;
  return s;
}

// The connection at the target's rate, no search and no baud change.
void SettingsFor(const UpdateRunPlan& plan, engine::ConnectionSettings& settings) {
  settings.ApplyDescriptor(plan.baud, plan.baud, kTimeoutSeconds, kTimeoutSeconds);
  settings.ParityIndex = kParityOdd;
  settings.StopBitsIndex = kOneStopBit;
}

// StoreRecord's request mailbox: the record's length, low byte first.
constexpr std::size_t kStoreLengthOffset = 18;

// The store requests and their text as the target's trace has them.
void CountStores(const zvpsim::Simulator& sim, UpdateRunReport& r) {
  for (const zvpsim::TraceEntry& e : sim.Trace()) {
    if (e.request != zvpsim::Request::kStoreRecord) continue;
    ++r.targetStores;
    // Bytes 18 and 19 are read low byte first; for example, 0x00 and 0x01 give 256.
    r.targetStoreBytes += static_cast<uint32_t>(e.mailbox[kStoreLengthOffset] |
                                                (e.mailbox[kStoreLengthOffset + 1] << 8));
  }
}

// The checks run in order and the first one that fails is named; an empty string means every check
// held.
std::string ProblemOf(const UpdateRunReport& r, const BenchWindow& window, bool verified) {
  if (!window.finished) return "the worker did not finish";
  if (window.result != 0) return "the update ended with result " + std::to_string(window.result);
  if (!verified) return "the target did not verify the firmware";
  if (window.lastRecords != r.records || window.lastBytes != r.firmwareBytes) {
    return "the progress did not reach the release's totals";
  }
  if (window.questions != 0) return "the run asked the user";
  if (r.tally.unmodelled != 0) return "a failed or busy exchange the limit cannot model";
  if (r.targetStores != r.tally.stores || r.targetStoreBytes != r.tally.textBytesOut) {
    return "the target's trace and the count disagree";
  }
  return {};
}

}  // namespace

UpdateRunReport RunUpdate(const UpdateRunPlan& plan, const std::string& workDir, int port) {
  UpdateRunReport report;
  const std::string releaseDir = workDir + "/release";
  // Removes an earlier run's release so that its files cannot mix with the new ones.
  std::filesystem::remove_all(releaseDir);
  firmware::FirmwareDescriptor descriptor;
  if (!WriteReleaseFor(plan, releaseDir, descriptor, report.problem)) return report;
  report.firmwareBytes = descriptor.TotalBytes;
  report.records = descriptor.TotalRecords;
  report.bitsPerByte = BitsPerByte(kOddParityCode, kOneStopBitCode);

  ::setenv("XDG_CONFIG_HOME", workDir.c_str(), 1);
  const zvpsim::Scenario scenario = ScenarioFor(plan);
  zvpsim::Simulator sim(scenario);
  sim.SetHistory(zvpsim::History::kNoRecordBytes);
  if (sim.Start(port, &report.problem) != 0) return report;

  engine::ConnectionSettings settings;
  SettingsFor(plan, settings);
  BenchWindow window(settings, descriptor);
  TallyClock clock;
  // The tally needs the simulator's reply chunk size to count the chunks that come in.
  report.tally.targetChunk = scenario.replyChunk;
  engine::CUpdateEngine engine(window, descriptor, settings, CountingZvpApi(report.tally), clock);

  // CPU time is sampled just before the worker starts, but measuredMs ends at the finished
  // message's time rather than at Join.
  const double cpuBefore = ProcessCpuMs();
  const auto start = std::chrono::steady_clock::now();
  engine::UpdateWorker worker;
  // The worker gets port - 1, for example 8 for port 9.
  if (worker.Start(engine, window, descriptor, settings, port - 1) != engine::UpdateResult::kOk) {
    report.problem = "the worker did not start";
    return report;
  }
  worker.Join();
  report.processCpuMs = ProcessCpuMs() - cpuBefore;
  report.measuredMs =
      std::chrono::duration<double, std::milli>(window.finishedAt - start).count();
  report.workerCpuMs = window.workerCpuMs;
  report.engineSleptMs = clock.sleptMs;
  report.engineSleeps = clock.sleeps;

  // The simulator is stopped before its trace and its flash state are read.
  sim.Stop();
  CountStores(sim, report);
  report.problem = ProblemOf(report, window, sim.State().cpuFlash.verified);
  report.ok = report.problem.empty();
  return report;
}

}  // namespace bench
