// The CPU state check: a CPU is updated only in STOP/NOIO, and the user is
// asked before the engine stops it or clears its faults.
#include <string>

#include "engine/cpu_states.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// CPU families that are updated in any state.
constexpr uint8_t kAnyStateFamilyMajor = 12;
// Together with major 12, these minors mark the families that skip the state check.
constexpr uint8_t kFamilyHrv42x = 0x18;
constexpr uint8_t kFamilyHrv41x = 0x5C;

constexpr uint8_t kPlcStateStopNoIo = 2;
// The two fault tables ClearFaultsOnRequest clears, in this order.
constexpr uint8_t kFaultTable1 = 1;
constexpr uint8_t kFaultTable2 = 2;

constexpr const char* kCaptionError = "Error";

constexpr const char* kStopQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to place this CPU in STOP/NOIO\n"
    "mode and continue the firmware update process?";

constexpr const char* kClearFaultsQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to CLEAR THE FAULT TABLES,\n"
    "place the CPU in STOP/NOIO mode, and\n"
    "continue with the firmware update process?";

constexpr const char* kPowerCycleAdvice =
    "The firmware on this CPU cannot be updated\n"
    "while it is in this mode. Please power-cycle\n"
    "the CPU and restart the firmware update\n"
    "process.\n\n"
    "If this does not correct the problem then a\n"
    "hardware problem might exist.";

// Every CPU-state box uses the Error caption and the exclamation icon; only the text and the
// buttons vary.
MessageBoxRequest ErrorBox(std::string text, MessageBoxButtons buttons) {
  return MessageBoxRequest{std::move(text), kCaptionError, buttons, MessageBoxIcon::Exclamation};
}

}  // namespace

// A CPU already in STOP/NOIO, or one of the families listed above, passes without a prompt.
// Otherwise the cursor becomes an arrow for the dialog and goes back to the busy cursor whatever
// the outcome.
UpdateResult CUpdateEngine::CheckCpuState() {
  if (cpuState_ == kCpuStateStopNoIo) return UpdateResult::kOk;
  if (cpuTypeMajor_ == kAnyStateFamilyMajor &&
      (cpuTypeMinor_ == kFamilyHrv42x || cpuTypeMinor_ == kFamilyHrv41x)) {
    return UpdateResult::kOk;
  }

  window_.SetBusyCursor(kCursorArrow);
  const std::string heading =
      std::string("CPU STATE MISMATCH\n\n") + "Current CPU State: " + CpuStateName(cpuState_) + "\n\n";
  UpdateResult result;
  // Run states and STOP/ENABLED are offered a stop, and STOP/FAULT is offered a clearing of its
  // fault tables. Every other state, including unknown codes, gets power-cycle advice and returns
  // kCpuStateLocked.
  switch (cpuState_) {
    case kCpuStateRunEnabled:
    case kCpuStateRunDisabled:
    case kCpuStateStopEnabled:
      result = StopCpuOnRequest(heading + kStopQuestion);
      break;
    case kCpuStateStopFault:
      result = ClearFaultsOnRequest(heading + kClearFaultsQuestion);
      break;
    default:
      window_.ShowMessageBox(ErrorBox(heading + kPowerCycleAdvice, MessageBoxButtons::Ok));
      result = UpdateResult::kCpuStateLocked;
      break;
  }
  window_.SetBusyCursor(kCursorArrowHourglass);
  return result;
}

// The path shared by both changes. Any answer but Yes gives kCancelled; then come logon, privilege
// at kUpdatePrivilegeLevel, the change itself and logoff. The first failing step decides the
// result, and after any failure before logoff no logoff is sent.
UpdateResult CUpdateEngine::ChangeCpuOnRequest(const std::string& message,
                                               const std::function<UpdateResult()>& change) {
  if (window_.ShowMessageBox(ErrorBox(message, MessageBoxButtons::YesNo)) != MessageBoxAnswer::Yes) {
    return UpdateResult::kCancelled;
  }
  // The busy cursor returns for the exchanges that follow the answer.
  window_.SetBusyCursor(kCursorArrowHourglass);
  if (Logon() != ZvpResult::kSuccess) return UpdateResult::kLogonFailed;
  if (ChangePrivilegeLevel(kUpdatePrivilegeLevel, nullptr) != ZvpResult::kSuccess) {
    return UpdateResult::kPrivilegeFailed;
  }
  if (const auto result = change(); result != UpdateResult::kOk) return result;
  // A failed logoff is reported as kLogonFailed as well.
  if (Logoff() != ZvpResult::kSuccess) return UpdateResult::kLogonFailed;
  return UpdateResult::kOk;
}

UpdateResult CUpdateEngine::StopCpuOnRequest(const std::string& message) {
  return ChangeCpuOnRequest(message, [this] {
    return SetPlcState(kPlcStateStopNoIo) == ZvpResult::kSuccess ? UpdateResult::kOk
                                                                  : UpdateResult::kPlcStateFailed;
  });
}

UpdateResult CUpdateEngine::ClearFaultsOnRequest(const std::string& message) {
  return ChangeCpuOnRequest(message, [this] {
    // Stops at the first table that fails, so if table 1 fails, table 2 is left uncleared.
    for (uint8_t table : {kFaultTable1, kFaultTable2}) {
      if (ClearFaultTable(table) != ZvpResult::kSuccess) return UpdateResult::kFaultTableFailed;
    }
    return UpdateResult::kOk;
  });
}

}  // namespace engine
