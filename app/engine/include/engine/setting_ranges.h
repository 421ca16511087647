// The ranges that the settings dialog and the command line enforce on the
// numeric settings, with the message that names a value out of range.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct SettingRange {
  const char* field;    // what the value is, for the command line's option help
  int32_t lower;
  int32_t upper;
  const char* format;   // "%ld" twice: the lower and the upper bound
};

inline constexpr SettingRange kMttRange = {
    "MTT", 0, 255, "Modem Turnaround Time should be between %ld and %ld (sec)"};
inline constexpr SettingRange kZvpT1Range = {
    "ZVP T1", 0, 5000, "ZVP T1 should be between %ld and %ld (mSec)"};
inline constexpr SettingRange kVerifyTimeoutRange = {
    "Verify", 0, 600, "Checksum Verify Timeout should be between %ld and %ld (sec)"};
inline constexpr SettingRange kEraseTimeoutRange = {
    "Flash Erase Timeout", 0, 600, "Flash Erase Timeout should be between %ld and %ld (sec)"};
inline constexpr SettingRange kEraseSyncDelayRange = {
    "Flash Erase Sync Delay", 0, 10000, "Flash Erase Sync Delay should be between %ld and %ld (mSec)"};

// Caption of the message box that shows a range message.
inline constexpr const char* kRangeErrorCaption = "Range Error";

// True when `value`, compared as an unsigned number (so that a negative
// value fails too), is within the range's upper bound.
inline bool InRange(const SettingRange& range, int32_t value) {
  return static_cast<uint32_t>(value) <= static_cast<uint32_t>(range.upper);
}

// The range's message with its bounds filled in.
std::string RangeMessage(const SettingRange& range);

// The baud rates the lists offer for a release whose maximum is `maxBaud`:
// the baud table up to the first rate above it. True if `baud` is one.
bool IsOfferedBaud(uint32_t baud, uint32_t maxBaud);

}  // namespace engine
