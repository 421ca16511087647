// A trace of every call the engine makes into the link library, for
// diagnosing a failed update in the field: time, request, mailbox bytes,
// result and status. Password bytes are hidden before anything is written.
#pragma once

#include <cstdio>
#include <string>

#include "engine/zvp_api.h"

namespace cli {

// Starts writing to `path` (replacing it). False if it cannot be created.
bool OpenExchangeTrace(const std::string& path);
void CloseExchangeTrace();

// Names each request on `out` ("> ReturnTargetType") as it is sent, until
// called with nullptr. Independent of the trace file.
void EchoRequestNames(FILE* out);

// The name of the request built from ZVP_InitMbox template `index` into
// `mailbox` (null: by the template alone); "template 7" for one the engine
// does not use.
std::string RequestTemplateName(int32_t index, const uint8_t* mailbox = nullptr);

// The real link functions, each writing a trace line while a trace is open
// and naming the request while names are echoed.
const engine::ZvpApi& TracedZvpApi();

}  // namespace cli
