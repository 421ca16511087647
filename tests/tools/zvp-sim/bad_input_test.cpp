// A faulty PC: garbage, frames and chunks with wrong checks, a PC that
// stops mid-exchange. The target answers as a real one would and goes on.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "sim_fixture.h"
#include "target_frames.h"

namespace zvpsim::testing {
namespace {

using zvp::testing::FromHex;
using zvp::testing::MailboxFrame;
using zvp::testing::TextChunk;
using zvp::testing::ToHex;

// The PC's end of the line, driven byte by byte at the target's settings.
class RawPort {
 public:
  explicit RawPort(const std::string& device) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | PARENB | PARODD;
    ::cfsetspeed(&tio, B19200);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::tcflush(fd_, TCIOFLUSH);
  }
  ~RawPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  void Send(const Bytes& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Up to n bytes, waiting at most timeoutMs for each.
  Bytes Receive(std::size_t n, int timeoutMs = kExchangeMs) {
    Bytes out;
    while (out.size() < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      uint8_t b[256];
      ssize_t got = ::read(fd_, b, std::min(sizeof b, n - out.size()));
      if (got <= 0) break;
      out.insert(out.end(), b, b + got);
    }
    return out;
  }

 private:
  int fd_ = -1;
};

Bytes Frame(int templateIndex, uint8_t textType = 0, uint16_t firstLength = 0,
            uint16_t textLength = 0) {
  Mailbox m = Request(templateIndex);
  if (textLength != 0) {
    m[18] = static_cast<uint8_t>(textLength & 0xFF);
    m[19] = static_cast<uint8_t>(textLength >> 8);
  }
  return MailboxFrame('M', m, textType, firstLength);
}

class BadInputTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Start();
    port_ = std::make_unique<RawPort>(sim_->DevicePath());
    ASSERT_TRUE(port_->IsOpen());
  }
  void TearDown() override {
    port_.reset();
    SimTest::TearDown();
  }
  // After whatever came before, a plain request is still answered in full.
  void ExpectServing() {
    port_->Send(Frame(0));
    EXPECT_EQ(ToHex(port_->Receive(2)), "06 00");
    Bytes reply = port_->Receive(40);
    ASSERT_EQ(reply.size(), 40u);
    EXPECT_EQ(reply[0], 0x1B);
    port_->Send(FromHex("06 00"));
  }
  std::unique_ptr<RawPort> port_;
};

TEST_F(BadInputTest, GarbageIsDroppedAndCounted) {
  port_->Send(FromHex("00 FF 41 1B 1B 99 17"));
  ExpectServing();
  ASSERT_TRUE(sim_->WaitForTrace(2, kExchangeMs));
  const TraceEntry garbage = sim_->Trace().front();
  EXPECT_EQ(garbage.name, "Garbage");
  EXPECT_EQ(garbage.byteCount, 7u);
}

TEST_F(BadInputTest, RequestFrameWithAWrongCheckIsNaked) {
  Bytes frame = Frame(4);
  frame[39] ^= 0x01;
  port_->Send(frame);
  EXPECT_EQ(ToHex(port_->Receive(2)), "15 00");
  EXPECT_TRUE(port_->Receive(1, kSilenceMs).empty()) << "and nothing more";
  ExpectServing();
  EXPECT_EQ(sim_->Trace().front().result, "bad block check");
}

TEST_F(BadInputTest, AttachFrameWithAWrongCheckIsIgnored) {
  Bytes attach = FromHex("1B 41 00 00 00 00 00 00 00 00 30 41 30 30 30 20 20 20 17 00 00 00 31 42");
  port_->Send(attach);
  EXPECT_TRUE(port_->Receive(1, kSilenceMs).empty());
  attach[23] = 0x41;  // the right check characters, "1A"
  port_->Send(attach);
  EXPECT_EQ(port_->Receive(24).size(), 24u);
  EXPECT_EQ(sim_->State().attaches, 1);
}

TEST_F(BadInputTest, ChunkWithAWrongCheckIsNaked) {
  const Bytes text = {1, 2, 3, 4};
  port_->Send(Frame(12, 'B', 12, 4));
  ASSERT_EQ(ToHex(port_->Receive(2)), "06 00");
  Bytes chunk = TextChunk('B', text.data(), text.size(), 0);
  chunk.back() ^= 0x80;
  port_->Send(chunk);
  EXPECT_EQ(ToHex(port_->Receive(2)), "15 00");
  EXPECT_TRUE(port_->Receive(1, kSilenceMs).empty());
  ExpectServing();
  EXPECT_EQ(sim_->Trace().front().result, "bad block check in chunk 1");
}

TEST_F(BadInputTest, PcThatStopsMidExchangeIsLeftBehind) {
  const Bytes text(30, 0x22);
  // A chunk cut short: the target gives up after its byte time-out.
  port_->Send(Frame(12, 'B', 38, 30));
  ASSERT_EQ(ToHex(port_->Receive(2)), "06 00");
  Bytes chunk = TextChunk('B', text.data(), text.size(), 0);
  chunk.resize(10);
  port_->Send(chunk);
  EXPECT_TRUE(port_->Receive(1, 500).empty());
  ExpectServing();
  // No chunk at all, and the PC starts over with a new request: served.
  port_->Send(Frame(12, 'B', 38, 30));
  ASSERT_EQ(ToHex(port_->Receive(2)), "06 00");
  ExpectServing();
  ASSERT_TRUE(sim_->WaitForTrace(5, kExchangeMs));
  const auto trace = sim_->Trace();
  EXPECT_EQ(trace[0].result, "chunk 1 cut short");
  EXPECT_EQ(trace[3].result, "PC stopped before chunk 1");
}

TEST_F(BadInputTest, ChunksLongerThanAnnouncedAreNotTaken) {
  port_->Send(Frame(12, 'B', 7, 100));  // a length field below its own overhead
  ASSERT_EQ(ToHex(port_->Receive(2)), "06 00");
  EXPECT_TRUE(port_->Receive(1, kSilenceMs).empty());
  ExpectServing();
  EXPECT_EQ(sim_->Trace().front().result, "bad chunk length");
}

}  // namespace
}  // namespace zvpsim::testing
