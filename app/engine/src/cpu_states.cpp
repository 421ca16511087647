/*
 * Turns a CPU state code into its display name.
 */
#include "engine/cpu_states.h"

#include <array>

namespace engine {
namespace {

// Indexed by the state code.
constexpr std::array<const char*, 7> kStateNames = {
    "RUN/ENABLED", "RUN/DISABLED",   "STOP/NOIO",    "STOP/FAULT",
    "STOP/HALT",   "STOP/SUSPENDED", "STOP/ENABLED",
};
// Keeps the table exactly one entry longer than kCpuStateStopEnabled, so a mismatch fails to
// compile.
static_assert(kStateNames.size() == kCpuStateStopEnabled + 1);

}  // namespace

// Codes past the end of the table give an empty name.
std::string CpuStateName(uint8_t state) {
  return state < kStateNames.size() ? kStateNames[state] : "";
}

}  // namespace engine
