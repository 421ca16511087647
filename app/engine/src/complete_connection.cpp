// What follows the first attach: boot entry, target type check, and the move
// to the faster update baud rate.
#include <cctype>
#include <string>

#include "engine/baud_table.h"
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

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t CUpdateEngine::CompleteConnection() {
  const int32_t boot = descriptor_.IndirectUpgrade ? EnterBootViaGateway() : EnterBootDirect();
  if (boot != kResultOk) return boot;
  if (const int32_t r = CheckTargetType(); r != kResultOk) return r;
  if (!descriptor_.IndirectUpgrade && descriptor_.CanChangeBaud &&
      settings_.GetUpdateBaud() != baudRate_) {
    if (const int32_t r = ChangeLinkBaud(); r != kResultOk) return r;
  }
  return kResultOk;
}

int32_t CUpdateEngine::CheckTargetType() {
  if (ReturnTargetType() != ZVP_RESULT_OK) return kResultTargetTypeUnknown;
  if (cpuTypeMajor_ == kRenamedTypeMajor && cpuTypeMinor_ == kRenamedTypeMinor &&
      EqualsIgnoreCase(targetType_, kReportedType)) {
    targetType_ = kActualType;
  }
  if (!EqualsIgnoreCase(targetType_, descriptor_.Target)) return kResultTargetTypeMismatch;
  return kResultOk;
}

int32_t CUpdateEngine::ChangeLinkBaud() {
  const uint32_t connectBaud = baudRate_;
  CloseLink();

  // The fastest rate not above the update baud that this port accepts.
  bool found = false;
  for (int32_t i = BaudIndex(settings_.GetUpdateBaud()); i >= 0 && !found; --i) {
    baudRate_ = kBaudTable[static_cast<std::size_t>(i)];
    found = OpenLink() == ZVP_RESULT_OK;
  }
  if (!found) return kResultPortNotOpened;
  const uint32_t updateBaud = baudRate_;

  // Tell the target at the old rate, then follow it to the new one.
  CloseLink();
  baudRate_ = connectBaud;
  if (OpenLink() != ZVP_RESULT_OK) return kResultPortNotOpened;
  if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
  baudRate_ = updateBaud;
  if (ChangeTargetBaud() != ZVP_RESULT_OK) return kResultBaudChangeFailed;

  CloseLink();
  if (OpenLink() != ZVP_RESULT_OK) return kResultPortNotOpened;
  if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
  return kResultOk;
}

}  // namespace engine
