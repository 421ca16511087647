// Target preparation: control information, CPU state, user logic.
#include "abortable_wait.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// A module without preparation needs this long before it takes boot requests.
constexpr int32_t kSkipPreparationWaitMs = 11000;

}  // namespace

UpdateResult CUpdateEngine::PrepareTarget() {
  if (descriptor_.SkipPreparation) {
    if (!PauseUnlessAborted(clock_, *this, kSkipPreparationWaitMs)) return UpdateResult::kAborted;
    return UpdateResult::kOk;
  }
  if (!descriptor_.UseRetControlInfo) return UpdateResult::kOk;
  if (ReturnControlInfo() != ZvpResult::kSuccess) return UpdateResult::kControlInfoFailed;
  if (const auto r = CheckCpuState(); r != UpdateResult::kOk) return r;

  if (!descriptor_.ClearUserLogic) return UpdateResult::kOk;
  if (ReturnProgramName() != ZvpResult::kSuccess) return UpdateResult::kProgramNameFailed;
  if (programName_[0] == '\0') return UpdateResult::kOk;  // no control program to clear
  if (Logon() != ZvpResult::kSuccess) return UpdateResult::kLogonFailed;
  if (ChangePrivilegeLevel(kUpdatePrivilegeLevel, nullptr) != ZvpResult::kSuccess) {
    return UpdateResult::kPrivilegeFailed;
  }
  const auto result = ClearUserLogic();
  if (Logoff() != ZvpResult::kSuccess) return UpdateResult::kLogonFailed;
  return result;
}

UpdateResult CUpdateEngine::ClearUserLogic() {
  // Clearing takes the target a while: the read time-out is lengthened for it.
  int32_t previousMs = 0;
  const bool lengthened = ChangeReadTimeout(window_.GetTimeoutMs(kTimeoutUpdateCom),
                                            &previousMs) == ZvpResult::kSuccess;
  const UpdateResult result = ClearTargetLogic() == ZvpResult::kSuccess
                                  ? UpdateResult::kOk
                                  : UpdateResult::kClearLogicFailed;
  if (lengthened) RestoreReadTimeout(previousMs);
  return result;
}

}  // namespace engine
