// The serial port as the system sees it: exclusive ownership, line
// settings, breaks and the read time-out, on real pseudo-terminals.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "pty_target.h"
#include "target_frames.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

// Every test here reaches the pseudo-terminal as COM7 and opens that port itself.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { target_ = std::make_unique<PtyTarget>(7); }
  void TearDown() override { ZVP_CloseLink(-1); }
  // The line settings of the slave end, as the master end reports them.
  termios Settings() {
    termios tio{};
    EXPECT_EQ(::tcgetattr(target_->MasterFd(), &tio), 0);
    return tio;
  }
  std::unique_ptr<PtyTarget> target_;
};

// Another opener that, like the library, asks for the exclusive lock.
bool OtherOpenerGetsThePort(const std::string& path) {
  // Fails either when the open is refused, as it is for a non-root caller while the terminal's
  // exclusive flag is set, or when the lock is already held. Closing releases any lock this opener
  // got.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
}

// While the link is open, the library holds both the flock and the terminal's exclusive flag.
// Closing must drop both, which a second opener and TIOCGEXCL check.
TEST_F(SerialPortTest, PortIsHeldExclusivelyWhileTheLinkIsOpen) {
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 0);
  EXPECT_FALSE(OtherOpenerGetsThePort(target_->SlavePath()));
  int exclusive = 0;
  int probe = ::open(target_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (probe >= 0) {  // root may still open it; the flag must be set
    ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ::close(probe);
  }
  ASSERT_EQ(ZVP_CloseLink(id), 0);
  EXPECT_TRUE(OtherOpenerGetsThePort(target_->SlavePath()));
  probe = ::open(target_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "closing clears the exclusive flag for the next opener";
  ::close(probe);
}

TEST_F(SerialPortTest, PortHeldByAnotherOpenerIsRefused) {
  int other = ::open(target_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  int32_t id = -1;
  // 3 is the refusal for a port that someone else holds. Once that descriptor closes, its lock
  // goes with it and the open succeeds.
  EXPECT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 3);
  ::close(other);
  EXPECT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 0);
}

TEST_F(SerialPortTest, MissingDeviceIsRefused) {
  int32_t id = -1;
  EXPECT_EQ(ZVP_OpenLink(&id, 8, 19200, 8, 1, 0), 3) << "no COM8 link and no /dev/ttyS7 to use";
}

// Parity code 1 sets PARODD, 2 sets neither flag, 3 sets PARODD with CMSPAR (mark) and 4 sets
// CMSPAR alone (space). Stop-bit code 0 leaves CSTOPB clear, and codes 1 and 2 set it.
TEST_F(SerialPortTest, LineSettingsFollowTheCodes) {
  const struct {
    uint32_t baud;
    uint8_t parity, stopBits;
    speed_t speed;
    tcflag_t parityFlags, stopFlag;
  } cases[] = {
      {19200, 0, 0, B19200, 0, 0},
      {9600, 1, 0, B9600, PARODD, 0},
      {115200, 2, 2, B115200, 0, CSTOPB},
      {300, 3, 1, B300, PARODD | CMSPAR, CSTOPB},
      {57600, 4, 0, B57600, CMSPAR, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.baud << " parity " << int(c.parity));
    int32_t id = -1;
    ASSERT_EQ(ZVP_OpenLink(&id, 7, c.baud, 8, c.parity, c.stopBits), 0);
    const termios tio = Settings();
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);
    EXPECT_EQ(::cfgetispeed(&tio), c.speed);
    // The pseudo-terminal driver always clears PARENB; the odd and mark/space
    // bits it keeps tell the codes apart.
    EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ(tio.c_cflag & CSTOPB, c.stopFlag);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // Raw mode: no hardware or software flow control, no CR translation or stripping, no line
    // editing, echo or signals, and no output processing, so every byte value passes untouched.
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // Closing before the next case frees the port for the next open.
    ASSERT_EQ(ZVP_CloseLink(id), 0);
  }
}

TEST_F(SerialPortTest, BytesPassUnchanged) {
  // Every byte value, including CR, LF, XON, XOFF and the interrupt characters.
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 0);
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // The target answers with reply text holding every value.
  Mailbox withText = ReplyMailbox(0x94);
  // Total 0x0100 = 256, sent as one chunk whose length field is 256 + 8.
  withText[18] = 0;
  withText[19] = 1;
  auto script = std::async(std::launch::async, [&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(withText, 256 + 8));
    target_->Receive(2);
    target_->Send(TextChunk('B', all.data(), all.size(), 0));
    // The script returns the library's last two-byte answer.
    return target_->Receive(2);
  });
  Mailbox request = Template(5), reply{};
  Bytes text(ZVP_REPLY_TEXT_CAPACITY);
  uint8_t major, minor;
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, request.data(), 0, nullptr, reply.data(), nullptr,
                               text.data(), 16400, &major, &minor),
            0);
  EXPECT_EQ(ToHex(script.get()), "06 00");
  EXPECT_EQ(Bytes(text.begin(), text.begin() + 256), all);
}

TEST_F(SerialPortTest, ResetTakesTwoBreaksAndDiscardsPendingInput) {
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 0);
  // Four stale bytes wait on the line before the reset.
  target_->Send(FromHex("1B 41 42 43"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ZVP_ResetLink(id), 0);
  // The two breaks keep the reset at 900 ms or more.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  // The stale bytes are gone: an attach now sees only the target's reply.
  auto script = std::async(std::launch::async, [&] {
    // 24 bytes is the attach request frame.
    target_->Receive(24);
    target_->Send(AttachReply({1, 2, 3, 4, 5, 6, 7, 8}));
  });
  uint32_t ids[2] = {};
  EXPECT_EQ(ZVP_Connect(id, 0, nullptr, ids), 0);
  script.get();
  // The first id is the first four bytes handed to AttachReply, read low byte first as 0x04030201.
  // Stale bytes ahead of them would shift this value.
  EXPECT_EQ(ids[0], 0x04030201u);
}

TEST_F(SerialPortTest, ReadTimeOutIsHonouredForReal) {
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, 7, 19200, 8, 1, 0), 0);
  int32_t previous = 0;
  ASSERT_EQ(ZVP_ChangeCOMTimeout(300, &previous), 0);
  // The time-out is 3000 ms until it is changed, and the call hands back the old value.
  EXPECT_EQ(previous, 3000);
  Mailbox request = Template(5), reply{};
  uint8_t major, minor;
  const auto start = std::chrono::steady_clock::now();
  // No target answers, so the request times out with result 3 after no less than the new 300 ms.
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, request.data(), 0, nullptr, reply.data(), nullptr, nullptr,
                               16400, &major, &minor),
            3);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace zvp::testing
