// The ranges and messages of the numeric settings, and the offered baud rates.
#include <gtest/gtest.h>

#include "engine/setting_ranges.h"

namespace engine {
namespace {

// Each message names the setting, both bounds and the unit in parentheses, so a change to a
// range's limits or unit shows up here.
TEST(SettingRanges, MessagesCarryTheBounds) {
  EXPECT_EQ(RangeMessage(kMttRange), "Modem Turnaround Time should be between 0 and 255 (sec)");
  EXPECT_EQ(RangeMessage(kZvpT1Range), "ZVP T1 should be between 0 and 5000 (mSec)");
  EXPECT_EQ(RangeMessage(kVerifyTimeoutRange),
            "Checksum Verify Timeout should be between 0 and 600 (sec)");
  EXPECT_EQ(RangeMessage(kEraseTimeoutRange), "Flash Erase Timeout should be between 0 and 600 (sec)");
  EXPECT_EQ(RangeMessage(kEraseSyncDelayRange),
            "Flash Erase Sync Delay should be between 0 and 10000 (mSec)");
}

// The value is compared unsigned, so -1 becomes a huge number above 255 and fails with no
// lower-bound check; 256 is the first value past the top.
TEST(SettingRanges, UpperBoundIsComparedUnsigned) {
  const struct { int32_t value; bool ok; } cases[] = {{0, true}, {255, true}, {256, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(InRange(kMttRange, c.value), c.ok) << c.value;
}

// A rate is offered only if the table holds it and it is not above the maximum, so 14400 is
// refused even under 115200.
TEST(SettingRanges, OfferedBaudRatesStopAtTheReleaseMaximum) {
  EXPECT_TRUE(IsOfferedBaud(9600, 9600));
  EXPECT_TRUE(IsOfferedBaud(300, 9600));
  EXPECT_FALSE(IsOfferedBaud(19200, 9600));
  EXPECT_FALSE(IsOfferedBaud(14400, 115200)) << "not in the table";
  EXPECT_TRUE(IsOfferedBaud(9600, 10000)) << "a maximum between two rates";
  EXPECT_FALSE(IsOfferedBaud(19200, 10000));
}

}  // namespace
}  // namespace engine
