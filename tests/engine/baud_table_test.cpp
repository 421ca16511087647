// The baud table and the line codes the target is told.
#include <gtest/gtest.h>

#include "engine/baud_table.h"

namespace engine {
namespace {

// Rates not in the table, including 0 and the near miss 19201, all fall back to index 6, the
// position of 19200.
TEST(BaudTable, IndexOfEveryRateAndOfRatesNotInTheTable) {
  const uint32_t rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(BaudIndex(rates[i]), i) << rates[i];
  for (uint32_t other : {0u, 14400u, 28800u, 230400u, 19201u}) EXPECT_EQ(BaudIndex(other), 6) << other;
}

TEST(BaudTable, TargetBaudCodes) {
  struct Case {
    uint32_t baud;
    uint8_t code;
  };
  // 14400 is not in the table and gets code 6, the same fallback to 19200 that BaudIndex uses.
  for (const Case& c : {Case{300, 0}, Case{600, 1}, Case{1200, 2}, Case{2400, 3}, Case{4800, 4},
                        Case{9600, 5}, Case{19200, 6}, Case{38400, 7}, Case{57600, 8},
                        Case{115200, 9}, Case{14400, 6}}) {
    EXPECT_EQ(TargetBaudCode(c.baud), c.code) << c.baud;
  }
}

// The target's codes swap odd and even relative to the line codes 1 and 2; parity 3 and 4 and stop
// bits 0 and 1 all go to 0.
TEST(BaudTable, TargetParityAndStopBitCodesDifferFromTheLines) {
  EXPECT_EQ(TargetParityCode(0), 0);  // none
  EXPECT_EQ(TargetParityCode(1), 2);  // odd
  EXPECT_EQ(TargetParityCode(2), 1);  // even
  EXPECT_EQ(TargetParityCode(3), 0);
  EXPECT_EQ(TargetParityCode(4), 0);
  EXPECT_EQ(TargetStopBitsCode(0), 0);
  EXPECT_EQ(TargetStopBitsCode(1), 0);
  EXPECT_EQ(TargetStopBitsCode(2), 1);
}

}  // namespace
}  // namespace engine
