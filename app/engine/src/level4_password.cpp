// The level-4 password prompt after a boot request refused for want of it.
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

constexpr uint8_t kPasswordLevel = 4;
// The refusal that the password can lift: "no write permitted".
constexpr uint8_t kNoWriteMajor = 2;
constexpr uint8_t kNoWriteMinor = 0xFD;

MessageBoxRequest Level4Box(const char* text, const char* caption) {
  return MessageBoxRequest{text, caption, MessageBoxButtons::Ok, MessageBoxIcon::Exclamation};
}

}  // namespace

int32_t CUpdateEngine::AskLevel4Password() {
  const bool applies = descriptor_.UseRetControlInfo &&
                       lastStepResult_ == ZVP_RESULT_ERROR_REPLY &&
                       !descriptor_.IndirectUpgrade && majorStatus_ == kNoWriteMajor &&
                       minorStatus_ == kNoWriteMinor;
  if (!applies) return kNoPasswordPrompt;

  window_.SetBusyCursor(kCursorArrow);
  const PasswordDialogEnd end =
      window_.RunPasswordDialog([this](PasswordDialog& dialog) { return SubmitLevel4Password(dialog); });
  window_.SetBusyCursor(kCursorArrowHourglass);
  return end == PasswordDialogEnd::Continue ? kPasswordAccepted : kPasswordCancelled;
}

int32_t CUpdateEngine::SubmitLevel4Password(PasswordDialog& dialog) {
  ForgetPassword(kPasswordLevel);
  passwords_[kPasswordLevel] = dialog.Password();

  uint8_t granted = 0;
  const int32_t result = ChangePrivilegeLevel(kPasswordLevel, &granted);
  if (result != ZVP_RESULT_OK && result != ZVP_RESULT_ERROR_REPLY) {
    ForgetPassword(kPasswordLevel);
    dialog.ShowMessageBox(
        Level4Box("Could not change privilege level.\nPlease try again ...", "Error"));
    return kResultPrivilegeFailed;
  }
  // An error reply is a refusal, whatever its byte 27 holds.
  if (result == ZVP_RESULT_OK && granted == kPasswordLevel) return kResultOk;

  ForgetPassword(kPasswordLevel);
  dialog.ShowMessageBox(
      Level4Box("The specified password is incorrect.\nPlease try again ...", "Incorrect password"));
  return kResultPrivilegeFailed;
}

}  // namespace engine
