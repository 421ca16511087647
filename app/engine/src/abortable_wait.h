// The engine's own pauses give way to the user's abort, so that a run ends
// promptly; exchanges themselves are never cut short.
#pragma once

#include "engine/clock.h"
#include "engine/run_state.h"
#include "engine/update_engine.h"

namespace engine {

inline bool AbortRequested(const CUpdateEngine& engine) {
  return engine.GetRunState() == RunState::AbortRequested;
}

// Waits ms unless an abort is requested first, or meanwhile; false if so.
inline bool PauseUnlessAborted(Clock& clock, const CUpdateEngine& engine, int32_t ms) {
  return clock.SleepUnless(ms, [&engine] { return AbortRequested(engine); });
}

}  // namespace engine
