// The level-4 password prompt after a boot request refused for want of it.
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// The refusal that the password can lift: "no write permitted".
constexpr uint8_t kNoWriteMajor = 2;
constexpr uint8_t kNoWriteMinor = 0xFD;

MessageBoxRequest Level4Box(const char* text, const char* caption) {
  return MessageBoxRequest{text, caption, MessageBoxButtons::Ok, MessageBoxIcon::Exclamation};
}

}  // namespace

// Prompts only when the descriptor allows it, the last step got an error reply carrying status
// 2/0xFD, and the upgrade is direct; otherwise the result is kNoPrompt. The dialog is handed
// SubmitLevel4Password as its callback. A Continue end counts as accepted, and any other end
// counts as cancelled.
PasswordOutcome CUpdateEngine::AskLevel4Password() {
  const bool applies = descriptor_.UseRetControlInfo &&
                       lastStepResult_ == ZvpResult::kErrorReply &&
                       !descriptor_.IndirectUpgrade && majorStatus_ == kNoWriteMajor &&
                       minorStatus_ == kNoWriteMinor;
  if (!applies) return PasswordOutcome::kNoPrompt;

  window_.SetBusyCursor(kCursorArrow);
  const PasswordDialogEnd end =
      window_.RunPasswordDialog([this](PasswordDialog& dialog) { return SubmitLevel4Password(dialog); });
  window_.SetBusyCursor(kCursorArrowHourglass);
  return end == PasswordDialogEnd::Continue ? PasswordOutcome::kAccepted : PasswordOutcome::kCancelled;
}

UpdateResult CUpdateEngine::SubmitLevel4Password(PasswordDialog& dialog) {
  // Wipes any earlier level-4 password before storing the one typed in.
  ForgetPassword(kUpdatePrivilegeLevel);
  passwords_[kUpdatePrivilegeLevel] = dialog.Password();

  uint8_t granted = 0;
  const auto result = ChangePrivilegeLevel(kUpdatePrivilegeLevel, &granted);
  // Any result other than success or an error reply is a failure of the exchange itself. The
  // password is wiped and the user is asked to try again.
  if (result != ZvpResult::kSuccess && result != ZvpResult::kErrorReply) {
    ForgetPassword(kUpdatePrivilegeLevel);
    dialog.ShowMessageBox(
        Level4Box("Could not change privilege level.\nPlease try again ...", "Error"));
    return UpdateResult::kPrivilegeFailed;
  }
  // An error reply is a refusal, whatever its byte 27 holds.
  if (result == ZvpResult::kSuccess && granted == kUpdatePrivilegeLevel) return UpdateResult::kOk;

  // A refusal, or a success that granted some other level, is treated as a wrong password, and the
  // stored password is wiped.
  ForgetPassword(kUpdatePrivilegeLevel);
  dialog.ShowMessageBox(
      Level4Box("The specified password is incorrect.\nPlease try again ...", "Incorrect password"));
  return UpdateResult::kPrivilegeFailed;
}

}  // namespace engine
