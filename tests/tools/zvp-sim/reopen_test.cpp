// A PC that dies in the middle of an exchange: its process gone, its port
// never closed by the library. The next PC to open the line must find the
// target listening and the port free, as on a real serial line.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

using Clock = std::chrono::steady_clock;

// libzvp's attach frame, as a PC at the target's settings sends it.
const Bytes kAttachFrame = {0x1B, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, '0', 'A',
                            '0',  '0',  '0', ' ', ' ', ' ', 0x17, 0, 0, 0, '1', 'A'};

// Opens the line as a PC at 19200 baud, odd parity, and takes it for itself.
int OpenAsPc(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  tio.c_cflag |= PARENB | PARODD | CLOCAL | CREAD;
  ::cfsetspeed(&tio, B19200);
  ::tcsetattr(fd, TCSANOW, &tio);
  ::ioctl(fd, TIOCEXCL);
  return fd;
}

bool ExclusiveFlag(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;  // EBUSY for an ordinary user: still set
  int flag = 0;
  ::ioctl(fd, TIOCGEXCL, &flag);
  ::close(fd);
  return flag != 0;
}

Scenario WithSlowFirstAttach() {
  Scenario s = QuickScenario();
  Scenario parsed;
  std::string error;
  EXPECT_TRUE(ParseScenario("fault = attach delay 5000\n", parsed, error)) << error;
  s.faults = parsed.faults;
  return s;
}

TEST_F(SimTest, ReopenEndsTheExchangeOfAPcThatDied) {
  for (const bool pacing : {false, true}) {
    SCOPED_TRACE(pacing ? "paced" : "unpaced");
    Scenario s = WithSlowFirstAttach();
    s.pacing = pacing;
    Start(s);
    // The first PC sends an attach, which the target takes five seconds to
    // answer, and dies without closing its port properly.
    const int dead = OpenAsPc(sim_->DevicePath());
    ASSERT_GE(dead, 0);
    ASSERT_EQ(::write(dead, kAttachFrame.data(), kAttachFrame.size()),
              static_cast<ssize_t>(kAttachFrame.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(dead);

    const auto start = Clock::now();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Attach(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(sim_->WaitForTrace(2, kExchangeMs));
    const auto trace = sim_->Trace();
    EXPECT_EQ(trace[0].result, "attached, reply not taken");
    EXPECT_EQ(trace[1].result, "attached");
    EXPECT_EQ(sim_->State().attaches, 2);
    Close();
    sim_.reset();
  }
}

TEST_F(SimTest, PortLeftExclusiveByAPcThatDiedIsFreedWhenItGoes) {
  Start();
  const int dead = OpenAsPc(sim_->DevicePath());
  ASSERT_GE(dead, 0);
  int flag = 0;
  ASSERT_EQ(::ioctl(dead, TIOCGEXCL, &flag), 0);
  ASSERT_EQ(flag, 1);
  ::close(dead);
  bool exclusive = true;
  for (int i = 0; i < 40 && exclusive; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    exclusive = ExclusiveFlag(sim_->DevicePath());
  }
  EXPECT_FALSE(exclusive);
  // And the target still answers the next PC.
  Connect();
}

}  // namespace
}  // namespace zvpsim::testing
