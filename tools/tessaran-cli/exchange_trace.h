// A trace of every call the engine makes into the link library, for
// diagnosing a failed update in the field: time, request, mailbox bytes,
// result and status. Password bytes are hidden before anything is written.
#pragma once

#include <string>

#include "engine/zvp_api.h"

namespace cli {

// Starts writing to `path` (replacing it). False if it cannot be created.
bool OpenExchangeTrace(const std::string& path);
void CloseExchangeTrace();

// The real link functions, each writing a trace line while a trace is open.
const engine::ZvpApi& TracedZvpApi();

}  // namespace cli
