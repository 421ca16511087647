/*
 * Formats a setting's allowed range into a message, and checks a baud rate against the offered
 * rates up to a ceiling.
 */
#include "engine/setting_ranges.h"

#include <cstdio>

#include "engine/baud_table.h"

namespace engine {

std::string RangeMessage(const SettingRange& range) {
  char text[128];
  // The message is cut at 127 characters, and range.format must take two long values.
  std::snprintf(text, sizeof text, range.format, static_cast<long>(range.lower),
                static_cast<long>(range.upper));
  return text;
}

bool IsOfferedBaud(uint32_t baud, uint32_t maxBaud) {
  for (uint32_t rate : kBaudTable) {
    // The walk stops at the first rate above maxBaud, so a baud above maxBaud is never accepted.
    if (rate > maxBaud) return false;
    if (rate == baud) return true;
  }
  return false;
}

}  // namespace engine
