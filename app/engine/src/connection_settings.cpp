/*
 * Turns the stored connection settings into the values the engine uses: baud rates parsed from
 * text, parity and stop bits mapped from list indices, and time-outs in milliseconds. ApplyRelease
 * goes through ApplyDescriptor, which resets both the defaults and the current values from a
 * firmware descriptor. The getters then read the current values.
 */
#include "engine/connection_settings.h"

#include <limits>

namespace engine {
namespace {

constexpr uint32_t kAutoConnectBaud = 19200;
constexpr int32_t kDefaultComTimeoutMs = 3000;
constexpr int64_t kMsPerSecond = 1000;

// The leading decimal digits of `text` as a number, saturating; 0 if none.
uint32_t DecimalValue(const std::string& text) {
  // Uses 64 bits so the digit just added cannot wrap before the overflow check. For example,
  // "115200 baud" gives 115200 and "abc" gives 0.
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

int32_t SecondsToMs(int32_t seconds) {
  // Widened to 64 bits before multiplying: 3000000 seconds gives 3000000000 ms, which clamps to
  // the int32_t maximum.
  int64_t ms = static_cast<int64_t>(seconds) * kMsPerSecond;
  if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (ms < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(ms);
}

}  // namespace

bool ConnectionSettings::IsConnectBaudAuto() const { return ConnectBaudText == kConnectBaudAuto; }

uint32_t ConnectionSettings::GetConnectBaud() const {
  return IsConnectBaudAuto() ? kAutoConnectBaud : DecimalValue(ConnectBaudText);
}

uint32_t ConnectionSettings::GetUpdateBaud() const { return DecimalValue(UpdateBaudText); }

uint32_t ConnectionSettings::GetMaxBaud() const { return MaxBaudLimit; }

// Index 0 is none and 2 is even; any other index, including 1, is odd.
uint8_t ConnectionSettings::GetParity() const {
  constexpr uint8_t kNone = 0, kOdd = 1, kEven = 2;
  switch (ParityIndex) {
    case 0: return kNone;
    case 2: return kEven;
    default: return kOdd;
  }
}

// Only index 1 selects two stop bits.
uint8_t ConnectionSettings::GetStopBits() const {
  constexpr uint8_t kOne = 0, kTwo = 2;
  return StopBitsIndex == 1 ? kTwo : kOne;
}

void ConnectionSettings::ApplyDescriptor(uint32_t connectBaud, uint32_t maxBaud,
                                         int32_t eraseTimeout, int32_t verifyTimeout) {
  // The connect rate is capped at maxBaud, and a connect rate of 0 stands for the automatic
  // search.
  if (connectBaud > maxBaud) connectBaud = maxBaud;
  DefaultConnectBaudText = connectBaud == 0 ? kConnectBaudAuto : std::to_string(connectBaud);
  DefaultUpdateBaudText = std::to_string(maxBaud);
  DefaultVerifyTimeout = verifyTimeout;
  MaxBaudLimit = maxBaud;
  DefaultEraseTimeout = eraseTimeout;

  // The current values are overwritten with the new defaults, dropping whatever they held before.
  ConnectBaudText = DefaultConnectBaudText;
  UpdateBaudText = DefaultUpdateBaudText;
  EraseTimeout = DefaultEraseTimeout;
  VerifyTimeout = DefaultVerifyTimeout;
}

// A release without a fixed connect baud passes 0, which selects the automatic search.
void ConnectionSettings::ApplyRelease(const firmware::FirmwareDescriptor& release) {
  ApplyDescriptor(release.ConnectBaudFixed ? static_cast<uint32_t>(release.ConnectBaud) : 0,
                  static_cast<uint32_t>(release.MaxBaud), release.FlashEraseTimeout,
                  release.CksumVerTimeout);
}

int32_t ConnectionSettings::GetTimeoutMs(int32_t index, int32_t ezomfTimeoutSeconds) const {
  switch (index) {
    case kTimeoutZvpT1: return ZvpT1;
    case kTimeoutDefaultCom: return kDefaultComTimeoutMs;
    // Only the update time-out comes from the caller rather than from stored settings; unknown
    // indices give 0.
    case kTimeoutUpdateCom: return SecondsToMs(ezomfTimeoutSeconds);
    case kTimeoutFlashErase: return SecondsToMs(EraseTimeout);
    case kTimeoutEraseSync: return EraseSyncDelay;
    case kTimeoutVerify: return SecondsToMs(VerifyTimeout);
    default: return 0;
  }
}

}  // namespace engine
