// Target preparation: control information, CPU state, user logic.
#include "abortable_wait.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// A module without preparation needs this long before it takes boot requests.
constexpr int32_t kSkipPreparationWaitMs = 11000;
constexpr uint8_t kPrivilegeLevelForUpdate = 4;

}  // namespace

int32_t CUpdateEngine::PrepareTarget() {
  if (descriptor_.SkipPreparation) {
    if (!PauseUnlessAborted(clock_, *this, kSkipPreparationWaitMs)) return kResultAborted;
    return kResultOk;
  }
  if (!descriptor_.UseRetControlInfo) return kResultOk;
  if (ReturnControlInfo() != ZVP_RESULT_OK) return kResultControlInfoFailed;
  if (const int32_t r = CheckCpuState(); r != kResultOk) return r;

  if (!descriptor_.ClearUserLogic) return kResultOk;
  if (ReturnProgramName() != ZVP_RESULT_OK) return kResultProgramNameFailed;
  if (programName_[0] == '\0') return kResultOk;  // no control program to clear
  if (Logon() != ZVP_RESULT_OK) return kResultLogonFailed;
  if (ChangePrivilegeLevel(kPrivilegeLevelForUpdate, nullptr) != ZVP_RESULT_OK) {
    return kResultPrivilegeFailed;
  }
  const int32_t result = ClearUserLogic();
  if (Logoff() != ZVP_RESULT_OK) return kResultLogonFailed;
  return result;
}

int32_t CUpdateEngine::ClearUserLogic() {
  // Clearing takes the target a while: the read time-out is lengthened for it.
  int32_t previousMs = 0;
  const bool changed =
      zvp_.ChangeCOMTimeout(window_.GetTimeoutMs(kTimeoutUpdateCom), &previousMs) == ZVP_RESULT_OK;
  const int32_t result =
      ClearTargetLogic() == ZVP_RESULT_OK ? kResultOk : kResultClearLogicFailed;
  if (changed) zvp_.ChangeCOMTimeout(previousMs, nullptr);
  return result;
}

}  // namespace engine
