// Connection and time-out settings: values at start, accessors, the
// release's overrides and the time-outs in milliseconds.
#include <gtest/gtest.h>

#include <limits>

#include "engine/connection_settings.h"

namespace engine {
namespace {

// Before any descriptor is applied, both Default*BaudText fields are empty while the time-out
// defaults already hold 60. The connect baud text "Auto" reads back as the number 19200.
TEST(ConnectionSettings, StartValues) {
  ConnectionSettings s;
  EXPECT_EQ(s.ConnectBaudText, "Auto");
  EXPECT_EQ(s.UpdateBaudText, "38400");
  EXPECT_EQ(s.ParityIndex, 1);
  EXPECT_EQ(s.StopBitsIndex, 0);
  EXPECT_EQ(s.MTT, 0);
  EXPECT_EQ(s.ZvpT1, 0);
  EXPECT_EQ(s.VerifyTimeout, 60);
  EXPECT_EQ(s.EraseTimeout, 60);
  EXPECT_EQ(s.EraseSyncDelay, 0);
  EXPECT_EQ(s.DefaultConnectBaudText, "");
  EXPECT_EQ(s.DefaultUpdateBaudText, "");
  EXPECT_EQ(s.DefaultEraseTimeout, 60);
  EXPECT_EQ(s.DefaultVerifyTimeout, 60);
  // At start: odd parity, one stop bit, a baud search starting at 19200.
  EXPECT_TRUE(s.IsConnectBaudAuto());
  EXPECT_EQ(s.GetConnectBaud(), 19200u);
  EXPECT_EQ(s.GetUpdateBaud(), 38400u);
  EXPECT_EQ(s.GetParity(), 1);
  EXPECT_EQ(s.GetStopBits(), 0);
}

TEST(ConnectionSettings, ConnectBaudTextIsAutoOnlyWhenSpelledExactly) {
  struct Case {
    const char* text;
    bool isAuto;
    uint32_t baud;
  };
  // Only the exact spelling "Auto" counts as automatic. Other spellings and the empty text give
  // baud 0 rather than falling back to the search start, and numeric text is read as the rate
  // itself.
  for (const Case& c : {Case{"Auto", true, 19200}, Case{"auto", false, 0}, Case{"AUTO", false, 0},
                        Case{"9600", false, 9600}, Case{"115200", false, 115200},
                        Case{"", false, 0}}) {
    ConnectionSettings s;
    s.ConnectBaudText = c.text;
    EXPECT_EQ(s.IsConnectBaudAuto(), c.isAuto) << c.text;
    EXPECT_EQ(s.GetConnectBaud(), c.baud) << c.text;
  }
}

TEST(ConnectionSettings, ParityAndStopBitCodesFromListIndexes) {
  struct Case {
    int32_t index;
    uint8_t parity, stopBits;
  };
  // The same index feeds both lists. Parity maps 0, 1 and 2 to themselves and anything else,
  // including -1, to 1. Stop bits map 1 to the code 2 and every other index, including -1, to 0.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 2}, Case{2, 2, 0}, Case{3, 1, 0},
                        Case{-1, 1, 0}}) {
    ConnectionSettings s;
    s.ParityIndex = c.index;
    s.StopBitsIndex = c.index;
    EXPECT_EQ(s.GetParity(), c.parity) << c.index;
    EXPECT_EQ(s.GetStopBits(), c.stopBits) << c.index;
  }
}

TEST(ConnectionSettings, ApplyDescriptorCapsTheConnectBaudAtTheMaximum) {
  ConnectionSettings s;
  // The arguments are connect baud, maximum/update baud, erase time-out and verify time-out. The
  // requested connect rate of 57600 exceeds the maximum of 38400, so both the text and its default
  // become "38400".
  s.ApplyDescriptor(57600, 38400, 90, 120);
  EXPECT_EQ(s.ConnectBaudText, "38400");
  EXPECT_EQ(s.UpdateBaudText, "38400");
  EXPECT_EQ(s.DefaultConnectBaudText, "38400");
  EXPECT_EQ(s.DefaultUpdateBaudText, "38400");
  EXPECT_EQ(s.GetMaxBaud(), 38400u);
  EXPECT_EQ(s.EraseTimeout, 90);
  EXPECT_EQ(s.DefaultEraseTimeout, 90);
  EXPECT_EQ(s.VerifyTimeout, 120);
  EXPECT_EQ(s.DefaultVerifyTimeout, 120);
}

TEST(ConnectionSettings, ApplyDescriptorOverridesTheUsersRatesButKeepsTheLineSettings) {
  ConnectionSettings s;
  s.ConnectBaudText = "9600";
  s.UpdateBaudText = "115200";
  s.ParityIndex = 2;
  s.StopBitsIndex = 1;
  s.MTT = 7;
  s.ZvpT1 = 40;
  s.EraseSyncDelay = 300;
  // A connect baud of 0 turns into "Auto" for both the current text and its default. Parity, stop
  // bits, MTT, ZvpT1 and the erase sync delay are left as the user set them.
  s.ApplyDescriptor(0, 19200, 60, 60);
  EXPECT_EQ(s.ConnectBaudText, "Auto");
  EXPECT_EQ(s.DefaultConnectBaudText, "Auto");
  EXPECT_EQ(s.UpdateBaudText, "19200");
  EXPECT_EQ(s.ParityIndex, 2);
  EXPECT_EQ(s.StopBitsIndex, 1);
  EXPECT_EQ(s.MTT, 7);
  EXPECT_EQ(s.ZvpT1, 40);
  EXPECT_EQ(s.EraseSyncDelay, 300);
}

TEST(ConnectionSettings, TimeoutsInMilliseconds) {
  ConnectionSettings s;
  s.ZvpT1 = 25;
  s.EraseTimeout = 90;
  s.EraseSyncDelay = 400;
  s.VerifyTimeout = 120;
  struct Case {
    int32_t index;
    int32_t ms;
  };
  // Each index picks one source. 0 returns ZvpT1 (25) as is, 1 is a fixed 3000, and 2 is the
  // second argument in seconds (15 becomes 15000). 3 and 5 scale the erase and verify seconds
  // (90000, 120000), 4 returns EraseSyncDelay (400) unscaled, and 6 or -1 give 0.
  for (const Case& c : {Case{0, 25}, Case{1, 3000}, Case{2, 15000}, Case{3, 90000}, Case{4, 400},
                        Case{5, 120000}, Case{6, 0}, Case{-1, 0}}) {
    EXPECT_EQ(s.GetTimeoutMs(c.index, 15), c.ms) << c.index;
  }
}

TEST(ConnectionSettings, TimeoutsSaturateInsteadOfOverflowing) {
  ConnectionSettings s;
  s.EraseTimeout = std::numeric_limits<int32_t>::max();
  // INT32_MAX seconds times 1000 cannot fit, so the result clamps at the largest int32_t.
  EXPECT_EQ(s.GetTimeoutMs(3, 0), std::numeric_limits<int32_t>::max());
  // 3000000 s is 3e9 ms, past INT32_MAX, so it clamps up. The negative counterpart clamps down to
  // the smallest int32_t.
  EXPECT_EQ(s.GetTimeoutMs(2, 3000000), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s.GetTimeoutMs(2, -3000000), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace engine
