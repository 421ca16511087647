// The main thread's side of an update run: shows the worker's events,
// answers its questions, and applies the signals. Ctrl+C and SIGTERM abort
// through the engine; a second one while the run was still connecting (so
// nothing can have been erased) lets the run be left at once. A closed
// terminal (SIGHUP) aborts a run that is still connecting; once the
// transfer has begun the run goes on to its end, as stopping then would
// leave the target without firmware. SIGUSR1 (a whole line's run stopping
// after a failure elsewhere) stops a run that is still connecting as an
// abort and lets one that is transferring go on to its end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/update_engine.h"
#include "run_view.h"
#include "run_prompts.h"
#include "worker_events.h"

namespace cli {

struct RunOutcome {
  int32_t records = 0;  // as the last progress message counted them
  int32_t bytes = 0;
  engine::UpdateResult result = engine::UpdateResult::kOk;
  // The worker still runs, stopped while connecting: it will never erase,
  // and the program may end without waiting for it.
  bool abandoned = false;
  // What the result's message cannot tell, for the user and the report.
  std::string detail;
};

// Handles the worker's events until it reports the end of the run, or until
// the run is abandoned.
RunOutcome ServeWorker(WorkerEvents& events, engine::CUpdateEngine& engine, RunPrompts& prompts,
                       RunView& view);

}  // namespace cli
