// Opening, closing and resetting the link, its time-outs and the load
// notifications, on the fake port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "fake_port.h"
#include "link_state.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

using ::testing::ElementsAre;

class LinkApiTest : public ::testing::Test {
 protected:
  // Each test gets a fresh empty configuration folder. mkdtemp replaces the XXXXXX in a writable
  // array. setenv is called with overwrite 1, so XDG_CONFIG_HOME points there whatever it was set
  // to before.
  void SetUp() override {
    // An empty configuration folder: no COM<n> is mapped, so COM<n> is /dev/ttyS<n-1>.
    char pattern[] = "/tmp/zvp-unit-XXXXXX";
    configHome_ = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
  }
  // Closes any link left open and resets T1, because that state outlives the test. Then it removes
  // the temporary folder.
  void TearDown() override {
    ZVP_CloseLink(-1);
    ZVP_ChangeZVPTimeout_T1(0);
    std::filesystem::remove_all(configHome_);
  }
  // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a value.
  // Port 1 maps to /dev/ttyS0.
  int32_t Open(int32_t port = 1) {
    int32_t id = -2;
    EXPECT_EQ(ZVP_OpenLink(&id, port, 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1), 0);
    return id;
  }

  FakePort port_;
  std::string configHome_;
};

TEST_F(LinkApiTest, OpenAppliesSettingsPurgesAndHandsOutTheCalendarTime) {
  port_.SetCalendarTime(1'765'000'000);
  int32_t id = 0;
  // Port 3 maps to /dev/ttyS2. The link id is the calendar time the fake port reports. The log
  // shows the order: open, configure, then purge both directions.
  ASSERT_EQ(ZVP_OpenLink(&id, 3, 9600, 7, ZVP_PARITY_EVEN, ZVP_STOP_BITS_2), 0);
  EXPECT_EQ(id, 1'765'000'000);
  EXPECT_EQ(port_.OpenedPath(), "/dev/ttyS2");
  EXPECT_THAT(port_.Log(), ElementsAre("@0 open", "@0 configure 9600 7 2 2 dtr rts",
                                       "@0 purge input+output"));
}

TEST_F(LinkApiTest, PortNumberUsesOnlyItsLowEightBits) {
  // 257 & 0xFF = 1, so the device is /dev/ttyS0, as for port 1.
  Open(257);
  EXPECT_EQ(port_.OpenedPath(), "/dev/ttyS0");
}

TEST_F(LinkApiTest, PortZeroHasNoDeviceAndFails) {
  int32_t id = 0;
  EXPECT_EQ(ZVP_OpenLink(&id, 256, 19200, 8, 0, 0), 3);
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(LinkApiTest, OpenRefusals) {
  // A null id pointer is refused before the port is touched.
  EXPECT_EQ(ZVP_OpenLink(nullptr, 1, 19200, 8, 0, 0), 3);
  EXPECT_TRUE(port_.Log().empty());

  port_.RefuseOpen(true);
  int32_t id = 77;
  // A refused open leaves the caller's id unchanged (77).
  EXPECT_EQ(ZVP_OpenLink(&id, 1, 19200, 8, 0, 0), 3);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(ZVP_CloseLink(-1), 3) << "a refused open leaves no link";
}

TEST_F(LinkApiTest, SecondOpenIsRefusedAndTheFirstLinkStays) {
  const int32_t first = Open();
  port_.SetCalendarTime(first + 5);
  int32_t second = -2;
  // A second open is refused even on a different port, and the id stays -2. The first link still
  // answers reset and close with its own id.
  EXPECT_EQ(ZVP_OpenLink(&second, 2, 19200, 8, 0, 0), 3);
  EXPECT_EQ(second, -2);
  EXPECT_EQ(ZVP_ResetLink(first), 0);
  EXPECT_EQ(ZVP_CloseLink(first), 0);
}

TEST_F(LinkApiTest, UnreadableClockGivesTheValidLinkIdZero) {
  // A calendar time of -1 gives link id 0, which is valid for close. Connect still refuses -1,
  // while CloseLink accepts -1 for the open link.
  port_.SetCalendarTime(static_cast<std::time_t>(-1));
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(ZVP_Connect(-1, 0, nullptr, nullptr), 3) << "-1 is never a link id for attach";
  EXPECT_EQ(ZVP_CloseLink(0), 0);
}

TEST_F(LinkApiTest, CloseAndResetCheckTheLinkId) {
  EXPECT_EQ(ZVP_CloseLink(-1), 3);
  EXPECT_EQ(ZVP_ResetLink(-1), 3);
  const int32_t id = Open();
  port_.ClearLog();
  // A wrong id returns 3 and adds nothing to the port log. -1 closes the open link, and a second
  // close with no link open fails.
  EXPECT_EQ(ZVP_CloseLink(id + 1), 3);
  EXPECT_EQ(ZVP_ResetLink(id + 1), 3);
  EXPECT_TRUE(port_.Log().empty()) << "a wrong id changes nothing";
  EXPECT_EQ(ZVP_CloseLink(-1), 0);
  EXPECT_THAT(port_.Log(), ElementsAre("@0 close"));
  EXPECT_EQ(ZVP_CloseLink(-1), 3);
}

TEST_F(LinkApiTest, ResetPurgesThenSendsTwoBreaksEachFollowedByIdleLine) {
  const int32_t id = Open();
  port_.ClearLog();
  EXPECT_EQ(ZVP_ResetLink(id), 0);
  // In fake milliseconds: break on at 0 for 350 ms, idle until 450, break on again until 800, then
  // idle until 900.
  EXPECT_THAT(port_.Log(), ElementsAre("@0 purge input+output", "@0 break on", "@350 break off",
                                       "@450 break on", "@800 break off"));
  EXPECT_EQ(port_.NowMs(), 900);
  EXPECT_EQ(ZVP_CloseLink(id), 0) << "the link stays open after a reset";
}

TEST_F(LinkApiTest, ReadTimeOutStartsAt3000AndCanBeChanged) {
  int32_t previous = -5;
  // Without an open port the call fails and does not write to previous.
  EXPECT_EQ(ZVP_ChangeCOMTimeout(1000, &previous), 3) << "no port, no time-outs";
  EXPECT_EQ(previous, -5);

  Open();
  EXPECT_EQ(ZVP_ChangeCOMTimeout(5000, &previous), 0);
  EXPECT_EQ(previous, 3000);
  // The previous-value pointer may be null. The new value still applies, which is why the next
  // call reports 200.
  EXPECT_EQ(ZVP_ChangeCOMTimeout(200, nullptr), 0);
  EXPECT_EQ(ZVP_ChangeCOMTimeout(3000, &previous), 0);
  EXPECT_EQ(previous, 200);

  // Every open starts again from 3000 ms.
  ZVP_CloseLink(-1);
  Open();
  EXPECT_EQ(ZVP_ChangeCOMTimeout(100, &previous), 0);
  EXPECT_EQ(previous, 3000);
}

// The same counting as on Windows. After reloading, it also checks that the line settings are back
// to their defaults: 19200 baud, odd parity, 1 stop bit, 8 data bits.
TEST_F(LinkApiTest, LoadCountClosesTheLinkOnlyWhenItReachesZero) {
  LinkState& link = Link();
  const int32_t loaded = link.loadCount;
  ASSERT_GE(loaded, 1) << "the library's constructor counts the process attach";

  ZVP_ChangeZVPTimeout_T1(40);
  OnLibraryNotification(Notification::kThreadAttach);
  Open();
  OnLibraryNotification(Notification::kThreadDetach);
  EXPECT_TRUE(port_.IsOpen()) << "a thread detach alone never closes the link";

  for (int i = 0; i < loaded; ++i) OnLibraryNotification(Notification::kProcessDetach);
  EXPECT_EQ(link.loadCount, 0);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(link.linkId, -1);

  // Loading again starts from the defaults.
  for (int i = 0; i < loaded; ++i) OnLibraryNotification(Notification::kProcessAttach);
  EXPECT_EQ(link.loadCount, loaded);
  EXPECT_EQ(link.t1DelayMs, 0);
  EXPECT_EQ(link.line.baudRate, 19200u);
  EXPECT_EQ(link.line.parity, ZVP_PARITY_ODD);
  EXPECT_EQ(link.line.stopBits, ZVP_STOP_BITS_1);
  EXPECT_EQ(link.line.dataBits, 8);
}

TEST_F(LinkApiTest, T1SetterAlwaysSucceedsAndSurvivesClosing) {
  // Any value is accepted, including -3, and closing a link does not reset it.
  EXPECT_EQ(ZVP_ChangeZVPTimeout_T1(25), 0);
  Open();
  ZVP_CloseLink(-1);
  EXPECT_EQ(Link().t1DelayMs, 25);
  EXPECT_EQ(ZVP_ChangeZVPTimeout_T1(-3), 0);
}

}  // namespace
}  // namespace zvp::testing
