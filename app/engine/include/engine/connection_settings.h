// The connection and time-out settings of one program run: their values at
// start, the release's overrides and the accessors the engine reads.
#pragma once

#include <cstdint>
#include <string>

#include "firmware/firmware_descriptor.h"

namespace engine {

// Indexes of GetTimeoutMs.
inline constexpr int32_t kTimeoutZvpT1 = 0;
inline constexpr int32_t kTimeoutDefaultCom = 1;
inline constexpr int32_t kTimeoutUpdateCom = 2;
inline constexpr int32_t kTimeoutFlashErase = 3;
inline constexpr int32_t kTimeoutEraseSync = 4;
inline constexpr int32_t kTimeoutVerify = 5;

inline constexpr const char* kConnectBaudAuto = "Auto";

class ConnectionSettings {
 public:
  std::string ConnectBaudText = kConnectBaudAuto;
  std::string UpdateBaudText = "38400";
  int32_t ParityIndex = 1;     // 0 "None", 1 "Odd", 2 "Even"
  int32_t StopBitsIndex = 0;   // 0 "1", 1 "2"
  int32_t MTT = 0;             // modem turnaround time
  int32_t ZvpT1 = 0;           // milliseconds
  int32_t VerifyTimeout = 60;  // seconds
  int32_t EraseTimeout = 60;   // seconds
  int32_t EraseSyncDelay = 0;  // milliseconds

  // What the release proposes; the settings dialog's Default restores them.
  std::string DefaultConnectBaudText;
  std::string DefaultUpdateBaudText;
  int32_t DefaultEraseTimeout = 60;
  int32_t DefaultVerifyTimeout = 60;
  uint32_t MaxBaudLimit = 0;

  bool IsConnectBaudAuto() const;
  // 19200 for "Auto", else the decimal value of ConnectBaudText.
  uint32_t GetConnectBaud() const;
  uint32_t GetUpdateBaud() const;
  uint32_t GetMaxBaud() const;
  // Link parity code: index 0 none, 1 odd, 2 even; anything else odd.
  uint8_t GetParity() const;
  // Link stop-bit code: index 1 two stop bits; anything else one.
  uint8_t GetStopBits() const;

  // Takes over the release's connect baud (0 = search), maximum baud and
  // erase and verify time-outs (seconds), as defaults and as current values.
  void ApplyDescriptor(uint32_t connectBaud, uint32_t maxBaud, int32_t eraseTimeout,
                       int32_t verifyTimeout);
  // The same from a parsed DAT file: its fixed connect baud (or the search),
  // maximum baud and erase and verification time-outs. Every front end
  // takes a release's settings through this one.
  void ApplyRelease(const firmware::FirmwareDescriptor& release);

  // Milliseconds for a kTimeout... index, with the release's EZOMFTimeout in
  // seconds for index 2; 0 for any other index. Saturates instead of
  // overflowing.
  int32_t GetTimeoutMs(int32_t index, int32_t ezomfTimeoutSeconds) const;
};

}  // namespace engine
