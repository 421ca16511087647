// ZVP_OpenLink's device names on Windows and the load counting that the
// DLL's entry point drives, on the fake port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_port.h"
#include "link_state.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

using ::testing::ElementsAre;

class LinkApiWin32Test : public ::testing::Test {
 protected:
  // The link, its time-outs and the load count live in library state shared by all tests. Closing
  // with -1 and putting T1 back to 0 stops one test from affecting the next.
  void TearDown() override {
    ZVP_CloseLink(-1);
    ZVP_ChangeZVPTimeout_T1(0);
  }
  FakePort port_;
};

TEST_F(LinkApiWin32Test, OpensTheSystemsComDeviceWithTheLowEightBitsOfThePort) {
  struct Case {
    int32_t port;
    const char* device;
  };
  // Only the low eight bits select the device: 257 & 0xFF = 1 gives COM1. The "\\\\.\\" prefix is
  // used for one-digit and two-digit port numbers alike.
  for (const Case& c : {Case{3, R"(\\.\COM3)"}, Case{257, R"(\\.\COM1)"}, Case{12, R"(\\.\COM12)"}}) {
    int32_t id = -2;
    ASSERT_EQ(ZVP_OpenLink(&id, c.port, 9600, 7, ZVP_PARITY_EVEN, ZVP_STOP_BITS_1_5), 0) << c.port;
    EXPECT_EQ(port_.OpenedPath(), c.device);
    ZVP_CloseLink(-1);
  }
  // The fake port records the line settings it was given. Contains is used because every iteration
  // adds its own open and configure lines.
  EXPECT_THAT(port_.Log(), ::testing::Contains("@0 configure 9600 7 2 1 dtr rts"));
}

TEST_F(LinkApiWin32Test, PortZeroHasNoDeviceAndNothingIsOpened) {
  int32_t id = 0;
  // 256 & 0xFF = 0, and there is no COM0. The open fails with 3 before the fake port is touched,
  // so its log stays empty.
  EXPECT_EQ(ZVP_OpenLink(&id, 256, 19200, 8, 0, 0), 3);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(port_.Log().empty());
}

// Thread attach and detach leave the open link alone. Only the process detaches that bring the
// load count to zero close it and set linkId to -1. Attaching the same number of times again
// restores the count and resets T1 from 40 to 0.
TEST_F(LinkApiWin32Test, ThreadNotificationsCountButOnlyZeroClosesTheLink) {
  LinkState& link = Link();
  const int32_t loaded = link.loadCount;
  ASSERT_GE(loaded, 1) << "the process attach was counted";

  ZVP_ChangeZVPTimeout_T1(40);
  OnLibraryNotification(Notification::kThreadAttach);
  int32_t id = -2;
  ASSERT_EQ(ZVP_OpenLink(&id, 1, 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1), 0);
  OnLibraryNotification(Notification::kThreadDetach);
  EXPECT_TRUE(port_.IsOpen());

  for (int i = 0; i < loaded; ++i) OnLibraryNotification(Notification::kProcessDetach);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(link.linkId, -1);
  for (int i = 0; i < loaded; ++i) OnLibraryNotification(Notification::kProcessAttach);
  EXPECT_EQ(link.loadCount, loaded);
  EXPECT_EQ(link.t1DelayMs, 0) << "loading again starts from the defaults";
}

}  // namespace
}  // namespace zvp::testing
