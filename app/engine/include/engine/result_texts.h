// What the failure display shows for the result of an update run: the
// message, with the detail text of the last exchange where it belongs, and
// the texts of the Major and Minor fields. One function, used by every front
// end, so that the texts exist once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/update_result.h"
#include "engine/zvp_result.h"

namespace engine {

struct FailureInputs {
  UpdateResult result = UpdateResult::kOk;          // the run's result
  ZvpResult lastStepResult = ZvpResult::kSuccess;  // result of the last exchange
  uint8_t majorStatus = 0;      // status of the last exchange
  uint8_t minorStatus = 0;
  std::string expectedTarget;   // the descriptor's Target (kTargetTypeMismatch only)
  std::string actualTarget;     // the engine's targetType (kTargetTypeMismatch only)
};

struct FailureTexts {
  std::string message;    // empty for results outside the table (kCpuStateLocked among them)
  std::string majorText;  // "---" when the displayed major status is 0
  std::string minorText;
  bool codesShown = false;  // whether majorText and minorText are the codes below
  int32_t majorCode = 0;
  int32_t minorCode = 0;
};

// Builds the texts for one failed run. Never fails.
FailureTexts ComposeFailureTexts(const FailureInputs& in);

// The detail text for the status of the last exchange.
std::string DetailText(UpdateResult result, ZvpResult lastStepResult, uint8_t major,
                       uint8_t minor);

// The success text: "Firmware Update SUCCESSFUL!!", a blank line, then the
// release's completion message, or when it has none the power-cycle advice.
// The windows program appends its question about another device.
std::string SuccessText(const std::string& completionMessage);
inline constexpr const char* kAnotherDeviceQuestion = "\n\nWould you like to update another device?";

// Whether the failure display shows a status dialog for this result (every
// failure but kCpuStateLocked, which its message box has already told the
// user about).
bool ShowsStatusDialog(UpdateResult result);

}  // namespace engine
