// The outcome of one call into the zvp library, as the engine sees it. The
// library's C interface returns these as integers 0 to 4; the engine turns
// them into this type at the one place where it calls the library.
#pragma once

#include <cstdint>

namespace engine {

enum class [[nodiscard]] ZvpResult : int32_t {
  kSuccess = 0,
  kNotAcknowledged = 1,
  kErrorReply = 2,  // major and minor status delivered
  kFailure = 3,     // bad argument, no link, port or transfer error, time-out
  kRejected = 4,
};

// A library return value as a ZvpResult; a value outside 0 to 4, which the
// library never returns, counts as a failure.
constexpr ZvpResult ToZvpResult(int32_t code) {
  return code >= 0 && code <= 4 ? static_cast<ZvpResult>(code) : ZvpResult::kFailure;
}

constexpr int32_t ZvpCode(ZvpResult result) { return static_cast<int32_t>(result); }

}  // namespace engine
