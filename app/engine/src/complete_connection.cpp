// What follows the first attach: boot entry, target type check, and the move
// to the faster update baud rate.
#include <cctype>
#include <string>

#include "engine/baud_table.h"
#include "firmware/ascii_compare.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// One CPU model reports the type text of its sibling; its type bytes tell it apart.
constexpr uint8_t kRenamedTypeMajor = 0x10;
constexpr uint8_t kRenamedTypeMinor = 0x25;
constexpr const char* kReportedType = "47QMX619";
constexpr const char* kActualType = "47QMX618";

using firmware::EqualsIgnoreCase;

}  // namespace

UpdateResult CUpdateEngine::CompleteConnection() {
  const auto boot = descriptor_.IndirectUpgrade ? EnterBootViaGateway() : EnterBootDirect();
  if (boot != UpdateResult::kOk) return boot;
  if (const auto r = CheckTargetType(); r != UpdateResult::kOk) return r;
  if (!descriptor_.IndirectUpgrade && descriptor_.CanChangeBaud &&
      settings_.GetUpdateBaud() != baudRate_) {
    if (const auto r = ChangeLinkBaud(); r != UpdateResult::kOk) return r;
  }
  return UpdateResult::kOk;
}

UpdateResult CUpdateEngine::CheckTargetType() {
  if (ReturnTargetType() != ZvpResult::kSuccess) return UpdateResult::kTargetTypeUnknown;
  if (cpuTypeMajor_ == kRenamedTypeMajor && cpuTypeMinor_ == kRenamedTypeMinor &&
      EqualsIgnoreCase(targetType_, kReportedType)) {
    targetType_ = kActualType;
  }
  if (!EqualsIgnoreCase(targetType_, descriptor_.Target)) return UpdateResult::kTargetTypeMismatch;
  return UpdateResult::kOk;
}

UpdateResult CUpdateEngine::ChangeLinkBaud() {
  const uint32_t connectBaud = baudRate_;
  // Each close below leaves the link closed whatever it returns; the open
  // that follows tells whether the port is usable.
  static_cast<void>(CloseLink());

  // The fastest rate not above the update baud that this port accepts.
  bool found = false;
  for (int32_t i = BaudIndex(settings_.GetUpdateBaud()); i >= 0 && !found; --i) {
    baudRate_ = kBaudTable[static_cast<std::size_t>(i)];
    found = OpenLink() == ZvpResult::kSuccess;
  }
  if (!found) return UpdateResult::kPortNotOpened;
  const uint32_t updateBaud = baudRate_;

  // Tell the target at the old rate, then follow it to the new one.
  static_cast<void>(CloseLink());
  baudRate_ = connectBaud;
  if (OpenLink() != ZvpResult::kSuccess) return UpdateResult::kPortNotOpened;
  if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  baudRate_ = updateBaud;
  if (ChangeTargetBaud() != ZvpResult::kSuccess) return UpdateResult::kBaudChangeFailed;

  static_cast<void>(CloseLink());
  if (OpenLink() != ZvpResult::kSuccess) return UpdateResult::kPortNotOpened;
  if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  return UpdateResult::kOk;
}

}  // namespace engine
