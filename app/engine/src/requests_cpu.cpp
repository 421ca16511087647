// Service requests of the CPU's ordinary kind: privilege, logon and logoff,
// control information, program name, user logic, fault tables, PLC state.
#include <algorithm>
#include <cstring>

#include "engine/update_engine.h"
#include "privilege_mailbox.h"
#include "request_kind.h"
#include "request_templates.h"
#include "zvp.h"

namespace engine {
namespace {

// A plain M-frame request carries no text either way. The text-reply kind below puts the reply
// text in the transfer buffer, where ReplyTextByte reads it.
constexpr RequestKind kPlainM{.msgType = kFrameM};
constexpr RequestKind kTextReplyM{.msgType = kFrameM, .receivesText = true};

// ChangePrivilegeLevel (its level and password: privilege_mailbox.h)
constexpr std::size_t kGrantedLevelByte = 27;
// Asking for this level sends an empty password. It is the one level above kUpdatePrivilegeLevel
// that is not clamped down.
constexpr uint8_t kLevelWithoutPassword = 255;

// Logon and Logoff
constexpr std::size_t kLogonName = 20;
constexpr std::size_t kLogonNameSize = 8;

// ReturnControlInfo
constexpr std::size_t kCpuTypeMajorText = 8;
constexpr std::size_t kCpuTypeMinorText = 9;
constexpr std::size_t kCpuStateByte = 31;
constexpr int kCpuStateShift = 4;

// ReturnProgramName
constexpr std::size_t kProgramNameText = 2;

// SetPlcState
constexpr std::size_t kPlcStateByte = 19;

}  // namespace

// The password is picked by level. Levels 0 to kUpdatePrivilegeLevel use passwords_ at that index,
// and 255 sends none. Any other level is sent as kUpdatePrivilegeLevel, with that level's
// password.
ZvpResult CUpdateEngine::ChangePrivilegeLevel(uint8_t level, uint8_t* grantedLevel) {
  static const std::string kNoPassword;
  const std::string* password = &kNoPassword;
  if (level <= kUpdatePrivilegeLevel) {
    password = &passwords_[level];
  } else if (level != kLevelWithoutPassword) {
    level = kUpdatePrivilegeLevel;
    password = &passwords_[kUpdatePrivilegeLevel];
  }
  BeginRequest(kPrivilegeTemplate);
  requestMbox_[kPrivilegeLevelByte] = level;
  // A longer password is cut to the field's size. A shorter one leaves the rest of the field as
  // BeginRequest filled it from the template.
  const std::size_t n = std::min(password->size(), kPrivilegePasswordMax);
  std::memcpy(&requestMbox_[kPrivilegePassword], password->data(), n);

  const auto result = Exchange(kPlainM);
  if (grantedLevel != nullptr) *grantedLevel = replyMbox_[kGrantedLevelByte];
  return result;
}

ZvpResult CUpdateEngine::Logon() {
  BeginRequest(kLogonTemplate);
  // Exactly kLogonNameSize bytes of programName_ are copied, whatever the name's length. After
  // ReturnProgramName succeeds, a short name carries its zero fill.
  std::memcpy(&requestMbox_[kLogonName], programName_.data(), kLogonNameSize);
  return Exchange(kPlainM);
}

ZvpResult CUpdateEngine::Logoff() {
  BeginRequest(kLogonTemplate);
  // Logoff uses the same template as Logon, and only this mode byte differs. It is also how
  // RequestName tells the two apart.
  requestMbox_[kLogonModeByte] = kLogoffMode;
  return Exchange(kPlainM);
}

ZvpResult CUpdateEngine::ReturnControlInfo() {
  BeginRequest(kControlInfoTemplate);
  const auto result = Exchange(kTextReplyM);
  if (result == ZvpResult::kSuccess) {
    // These bytes are read through ReplyTextByte, so a byte past the received text reads as 0.
    cpuTypeMajor_ = ReplyTextByte(kCpuTypeMajorText);
    cpuTypeMinor_ = ReplyTextByte(kCpuTypeMinorText);
    // The CPU state is the byte's high nibble: a byte of 0x35 gives state 3.
    cpuState_ = static_cast<uint8_t>(replyMbox_[kCpuStateByte] >> kCpuStateShift);
  }
  return result;
}

ZvpResult CUpdateEngine::ReturnProgramName() {
  BeginRequest(kProgramNameTemplate);
  // After a failed exchange, programName_ keeps its previous contents.
  const auto result = Exchange(kTextReplyM);
  if (result == ZvpResult::kSuccess) {
    // The name ends at its zero byte, at the end of the received text or
    // where the field has room only for the terminator, whichever is first.
    programName_.fill(0);
    // Reading starts at text offset kProgramNameText. For example, text bytes 'A', 'B', 0 from
    // there leave programName_ holding "AB", with every later byte zero.
    for (std::size_t i = 0; i + 1 < kProgramNameSize; ++i) {
      const uint8_t c = ReplyTextByte(kProgramNameText + i);
      if (c == 0) break;
      programName_[i] = static_cast<char>(c);
    }
  }
  return result;
}

ZvpResult CUpdateEngine::ClearTargetLogic() {
  BeginRequest(kClearLogicTemplate);
  return Exchange(kPlainM);
}

ZvpResult CUpdateEngine::ClearFaultTable(uint8_t selector) {
  constexpr uint8_t kFirstTable = 1, kSecondTable = 2;
  // Any other selector fails at once. No request is sent, and lastStepResult_ and the statuses are
  // left untouched.
  if (selector != kFirstTable && selector != kSecondTable) return ZvpResult::kFailure;
  BeginRequest(selector == kFirstTable ? kClearFaultTableTemplate1 : kClearFaultTableTemplate2);
  return Exchange(kPlainM);
}

// The state byte is sent as given, with no check of its value.
ZvpResult CUpdateEngine::SetPlcState(uint8_t state) {
  BeginRequest(kPlcStateTemplate);
  requestMbox_[kPlcStateByte] = state;
  return Exchange(kPlainM);
}

}  // namespace engine
