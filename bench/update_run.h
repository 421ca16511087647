// One whole update of a generated release against the stand-in target,
// through the worker, the real library and a pseudo-terminal, with the line
// counted and the time and CPU measured.
#pragma once

#include <cstdint>
#include <string>

#include "wire_tally.h"

namespace bench {

struct UpdateRunPlan {
  uint32_t baud = 19200;
  bool paced = true;          // the target gives every byte its wire time
  uint32_t firmwareBytes = 0; // about this much, in whole records
  uint32_t recordSize = 1024; // whole size of each data record
  int32_t emfFiles = 2;
};

struct UpdateRunReport {
  bool ok = false;            // the run succeeded and is a fair measure
  std::string problem;        // why not, when not
  int64_t firmwareBytes = 0;  // the release's record bytes in all
  int32_t records = 0;
  int bitsPerByte = 0;
  WireTally tally;
  double measuredMs = 0;      // worker start to its finished message
  double workerCpuMs = 0;     // the worker thread's CPU time
  double processCpuMs = 0;    // the whole process's, the in-process target included
  int64_t engineSleptMs = 0;  // waits the engine itself asked for
  int engineSleeps = 0;
  int targetStores = 0;       // store requests in the target's trace
  uint64_t targetStoreBytes = 0;  // and the text they carried
};

// Runs one update on COM<port> in a fresh ports folder under `workDir`.
UpdateRunReport RunUpdate(const UpdateRunPlan& plan, const std::string& workDir, int port);

}  // namespace bench
