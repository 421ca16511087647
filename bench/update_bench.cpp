// A whole update of a generated release against the stand-in target, with
// the target pacing the line at 19200 and at 115200 baud: the measured time
// against the line's limit for the same work (the bytes that must cross the
// wire at the line's byte time, plus the waits the protocol and the engine
// prescribe). Then the updater's CPU time per MiB of firmware over an
// unpaced pseudo-terminal. Goal: within 1 % of the limit at both rates.
// Without an argument it runs data records of 1024 and of 256 bytes and ends
// with a table of the four ratios. Everything happens in a private,
// temporary ports folder. Exit status: 0, 1 when a run failed, 2 when the
// goal was missed.
//
//   update-bench [RECORD_SIZE]   data records of RECORD_SIZE bytes only
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/emf_format.h"
#include "release_plan.h"
#include "update_run.h"

namespace {

constexpr int kPort = 9;  // COM9 of the benchmark's own ports folder
constexpr double kGoalRatio = 1.01;
constexpr uint32_t kKiB = 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// Sizes that keep the whole benchmark near a minute and a half.
constexpr uint32_t kDefaultRecordSizes[] = {1024, 256};
constexpr bench::UpdateRunPlan kPacedRuns[] = {
    {.baud = 19200, .paced = true, .firmwareBytes = 64 * kKiB},
    {.baud = 115200, .paced = true, .firmwareBytes = 256 * kKiB},
};
constexpr bench::UpdateRunPlan kCpuRun = {.baud = 115200, .paced = false,
                                          .firmwareBytes = 16 * 1024 * kKiB};
// The CPU figure varies with what else the machine does: best of a few.
constexpr int kCpuRepeats = 3;
// Data records the release generator writes and the transfer buffer holds.
constexpr uint32_t kMinRecordSize = releasegen::kMinRecordSize;
constexpr uint32_t kMaxRecordSize = firmware::kTransferBufferSize;

void PrintRelease(const bench::UpdateRunPlan& plan, const bench::UpdateRunReport& r) {
  std::printf("  release: %d EMF files, %d records (data records of %u B), %.1f KiB\n",
              plan.emfFiles, r.records, plan.recordSize, r.firmwareBytes / 1024.0);
}

void PrintLine(const char* what, double ms) { std::printf("  %-70s %10.1f ms\n", what, ms); }

void PrintLimit(const bench::UpdateRunReport& r) {
  const bench::WireTally& t = r.tally;
  char text[160];
  std::snprintf(text, sizeof text, "wire: %llu bytes (%d exchanges, %d chunks out, %d in, %d attaches)",
                static_cast<unsigned long long>(t.bytes), t.exchanges, t.chunksOut, t.chunksIn,
                t.attaches);
  PrintLine(text, t.wireMs);
  std::snprintf(text, sizeof text, "breaks: %d attaches x %d + %d resets x %d, each %.0f + %.0f ms idle",
                t.attaches, bench::kBreaksPerAttach, t.resets, bench::kBreaksPerReset,
                bench::kBreakMs, bench::kIdleAfterBreakMs);
  PrintLine(text, t.BreakWaitMs());
  std::snprintf(text, sizeof text, "T1 delay: %d waits", t.t1Waits);
  PrintLine(text, t.t1WaitMs);
  std::snprintf(text, sizeof text, "boot settle: %d accepted boot requests x %.0f ms", t.bootEntries,
                bench::kBootSettleMs);
  PrintLine(text, t.BootWaitMs());
  PrintLine("limit", t.LimitMs());
  PrintLine("measured (worker start to its finished message)", r.measuredMs);
}

// Prints one paced run; true if it met the goal.
bool PrintPacedRun(const bench::UpdateRunPlan& plan, const bench::UpdateRunReport& r) {
  std::printf("\nPaced at %u baud, %d bits a byte (%.1f us)\n", plan.baud, r.bitsPerByte,
              r.bitsPerByte * 1e6 / plan.baud);
  PrintRelease(plan, r);
  PrintLimit(r);
  const double ratio = r.measuredMs / r.tally.LimitMs();
  const bool met = ratio <= kGoalRatio;
  std::printf("  ratio measured / limit: %.4f (%+.2f %%), goal <= %.2f: %s\n", ratio,
              (ratio - 1) * 100, kGoalRatio, met ? "met" : "NOT met");
  std::printf("  above the limit: %.2f ms per exchange or attach\n",
              (r.measuredMs - r.tally.LimitMs()) / (r.tally.exchanges + r.tally.attaches));
  std::printf("  the engine's own waits: %lld ms in %d sleeps; updater CPU %.1f ms\n",
              static_cast<long long>(r.engineSleptMs), r.engineSleeps, r.workerCpuMs);
  return met;
}

void PrintCpuRun(const bench::UpdateRunReport& r) {
  const double mib = r.firmwareBytes / kMiB;
  const double waitsMs = r.tally.LimitMs() - r.tally.wireMs;
  std::printf("  %10.1f %10.1f %10.1f %12.1f %8.1f %12.1f %8.1f\n", r.measuredMs, waitsMs,
              (r.measuredMs - waitsMs) * 1e3 / (r.tally.exchanges + r.tally.attaches),
              r.workerCpuMs, r.workerCpuMs / mib, r.processCpuMs, r.processCpuMs / mib);
}

// The unpaced runs; false if one failed. Per run: the whole run, the
// prescribed waits in it, the rest per exchange, the updater's (worker
// thread's) CPU time and the whole process's, the in-process target included.
bool RunCpuRuns(bench::UpdateRunPlan plan, const std::string& workDir) {
  std::printf("\nUnpaced pseudo-terminal (%u baud set on both ends), %d runs\n", plan.baud,
              kCpuRepeats);
  double best = 0;
  bench::UpdateRunReport r;
  for (int i = 0; i < kCpuRepeats; ++i) {
    r = bench::RunUpdate(plan, workDir, kPort);
    if (!r.ok) {
      std::printf("  no figures: %s\n", r.problem.c_str());
      return false;
    }
    if (i == 0) {
      PrintRelease(plan, r);
      std::printf("  %10s %10s %10s %12s %8s %12s %8s\n", "run ms", "waits ms", "us/exch",
                  "updater CPU", "ms/MiB", "process CPU", "ms/MiB");
    }
    PrintCpuRun(r);
    const double perMiB = r.workerCpuMs / (r.firmwareBytes / kMiB);
    best = i == 0 ? perMiB : std::min(best, perMiB);
  }
  std::printf("  updater CPU, best of %d: %.1f ms per MiB of firmware\n", kCpuRepeats, best);
  return true;
}

// One paced ratio for the closing table.
struct RatioRow {
  uint32_t baud = 0;
  uint32_t recordSize = 0;
  double ratio = 0;  // 0: no figure
};

void PrintRatioTable(const std::vector<RatioRow>& rows) {
  std::printf("\nWhole update / line limit (goal <= %.2f)\n", kGoalRatio);
  std::printf("  %8s %12s %10s %6s\n", "baud", "record size", "ratio", "goal");
  for (const RatioRow& r : rows) {
    if (r.ratio == 0) {
      std::printf("  %8u %10u B %10s %6s\n", r.baud, r.recordSize, "failed", "-");
    } else {
      std::printf("  %8u %10u B %10.4f %6s\n", r.baud, r.recordSize, r.ratio,
                  r.ratio <= kGoalRatio ? "met" : "NOT");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint32_t> recordSizes(std::begin(kDefaultRecordSizes), std::end(kDefaultRecordSizes));
  if (argc > 1) recordSizes = {static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10))};
  if (argc > 2 || recordSizes[0] < kMinRecordSize || recordSizes[0] > kMaxRecordSize) {
    std::fprintf(stderr, "usage: update-bench [RECORD_SIZE]  (%u to %u)\n", kMinRecordSize,
                 kMaxRecordSize);
    return 1;
  }
  char pattern[] = "/tmp/tessaran-update-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string workDir = pattern;
  std::printf("Whole update against zvp-sim: measured time against the line's limit\n");

  int status = 0;
  std::vector<RatioRow> rows;
  for (const uint32_t recordSize : recordSizes) {
    for (bench::UpdateRunPlan plan : kPacedRuns) {
      plan.recordSize = recordSize;
      RatioRow row{plan.baud, recordSize, 0};
      const bench::UpdateRunReport r = bench::RunUpdate(plan, workDir, kPort);
      if (!r.ok) {
        std::printf("\nPaced at %u baud: no figures: %s\n", plan.baud, r.problem.c_str());
        status = 1;
      } else {
        row.ratio = r.measuredMs / r.tally.LimitMs();
        if (!PrintPacedRun(plan, r)) status = status == 0 ? 2 : status;
      }
      rows.push_back(row);
    }
  }
  bench::UpdateRunPlan cpuPlan = kCpuRun;
  cpuPlan.recordSize = recordSizes[0];
  if (!RunCpuRuns(cpuPlan, workDir)) status = 1;
  PrintRatioTable(rows);
  std::error_code ec;
  std::filesystem::remove_all(workDir, ec);
  return status;
}
