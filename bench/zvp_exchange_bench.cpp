// Throughput of one mailbox exchange carrying 16400 bytes of text each way
// over an unpaced pseudo-terminal, against a plain copy of the same bytes
// through the same pseudo-terminal. Also counts the library's read and write
// calls per chunk, through a counting wrapper around the system port table.
// Both are measured several times, in turn, and the best time of each is
// kept, so that other work on the machine disturbs the ratio less. Every
// pseudo-terminal is mapped in a private, temporary ports folder: main points
// XDG_CONFIG_HOME at one before the library is used, and PtyTarget at a fresh
// one for each pseudo-terminal; the user's own port links are never touched.
#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "port_io.h"
#include "pty_target.h"
#include "target_frames.h"
#include "zvp.h"

namespace {

using zvp::testing::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 9;
constexpr std::size_t kTextSize = 16400;
constexpr uint16_t kChunkField = kTextSize + 8;
constexpr int kRounds = 1000;
constexpr int kRepeats = 7;   // measurements of each kind, taken in turns; the best counts
constexpr int kRequestTemplate = 12;  // a request that carries text
constexpr uint8_t kReplyType = 0x94;

std::atomic<long> readCalls{0}, writeCalls{0};
zvp::PortIo countingIo;

long CountedRead(int fd, const iovec* parts, int count) {
  ++readCalls;
  return zvp::SystemPortIo().read(fd, parts, count);
}
long CountedWrite(int fd, const iovec* parts, int count) {
  ++writeCalls;
  return zvp::SystemPortIo().write(fd, parts, count);
}

// The target's side of one exchange: takes the request and its text, then
// answers with a reply carrying text of the same size.
void ServeOneExchange(zvp::testing::PtyTarget& target, const Bytes& replyFrame,
                      const Bytes& replyChunk) {
  target.Receive(40);
  target.Send(zvp::testing::kAck);
  target.Receive(kChunkField);
  target.Send(zvp::testing::kAck);
  target.Send(replyFrame);
  target.Receive(2);
  target.Send(replyChunk);
  target.Receive(2);
}

double ExchangeSeconds(zvp::testing::PtyTarget& target) {
  zvp::testing::Mailbox replyMailbox = zvp::testing::ReplyMailbox(kReplyType);
  replyMailbox[18] = kTextSize & 0xFF;
  replyMailbox[19] = kTextSize >> 8;
  const Bytes text(kTextSize, 0x5A);
  const Bytes replyFrame = zvp::testing::ReplyFrame(replyMailbox, kChunkField);
  const Bytes replyChunk = zvp::testing::TextChunk('B', text.data(), text.size(), 0);
  std::thread peer([&] {
    for (int i = 0; i < kRounds; ++i) ServeOneExchange(target, replyFrame, replyChunk);
  });
  std::vector<uint8_t> replyText(ZVP_REPLY_TEXT_CAPACITY);
  int failures = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    zvp::testing::Mailbox request = zvp::testing::Template(kRequestTemplate);
    zvp::testing::Mailbox reply{};
    uint16_t length = 0;
    uint8_t major = 0, minor = 0;
    if (ZVP_ProcessMessage('M', 'B', request.data(), kTextSize, text.data(), reply.data(), &length,
                           replyText.data(), kTextSize, &major, &minor) != ZVP_RESULT_OK) {
      ++failures;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  if (failures != 0) std::fprintf(stderr, "%d exchanges failed\n", failures);
  return seconds;
}

// The same bytes each way with plain reads and writes on both ends.
double PlainCopySeconds(zvp::testing::PtyTarget& target) {
  int slave = ::open(target.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  const Bytes block(kTextSize + 8, 0x5A);
  std::thread peer([&] {
    for (int i = 0; i < kRounds; ++i) {
      target.Receive(block.size());
      target.Send(block);
    }
  });
  Bytes in(block.size());
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    for (std::size_t done = 0; done < block.size();) {
      ssize_t n = ::write(slave, block.data() + done, block.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    for (std::size_t got = 0; got < in.size();) {
      ssize_t n = ::read(slave, in.data() + got, in.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  ::close(slave);
  return seconds;
}

// Writes all n bytes to fd; false if the terminal stopped taking them.
bool WriteAll(int fd, const uint8_t* data, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// Reads exactly n bytes from fd into in; false if the terminal gave out.
bool ReadAll(int fd, uint8_t* in, std::size_t n) {
  for (std::size_t got = 0; got < n;) {
    ssize_t r = ::read(fd, in + got, n - got);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// The exchange's bytes with the exchange's turns of the line, but plain
// reads and writes and no protocol work: request frame, answer, text chunk,
// answer, reply frame, answer, reply chunk, answer. The same target serves
// it as the exchange. What it takes beyond the plain copy is what the eight
// changes of direction cost on this pseudo-terminal; what the exchange takes
// beyond it is the library's own work.
double SameTurnsCopySeconds(zvp::testing::PtyTarget& target) {
  int slave = ::open(target.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  const Bytes frame(40, 0x1B);
  const Bytes chunk(kChunkField, 0x5A);
  const Bytes ack = zvp::testing::kAck;
  std::thread peer([&] {
    for (int i = 0; i < kRounds; ++i) ServeOneExchange(target, frame, chunk);
  });
  Bytes in(kChunkField);
  bool ok = true;
  const auto start = Clock::now();
  for (int i = 0; i < kRounds && ok; ++i) {
    ok = WriteAll(slave, frame.data(), frame.size()) && ReadAll(slave, in.data(), ack.size()) &&
         WriteAll(slave, chunk.data(), chunk.size()) && ReadAll(slave, in.data(), ack.size()) &&
         ReadAll(slave, in.data(), frame.size()) && WriteAll(slave, ack.data(), ack.size()) &&
         ReadAll(slave, in.data(), chunk.size()) && WriteAll(slave, ack.data(), ack.size());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  peer.join();
  ::close(slave);
  if (!ok) std::fprintf(stderr, "the same-turns copy stopped short\n");
  return seconds;
}

// One measurement of the exchange on a fresh pseudo-terminal; the call
// counters hold its figures afterwards. Negative if the port did not open.
double MeasureExchange() {
  zvp::testing::PtyTarget target(kPort);
  zvp::SetPortIoForTesting(&countingIo);
  int32_t id = -1;
  if (ZVP_OpenLink(&id, kPort, 115200, 8, ZVP_PARITY_NONE, ZVP_STOP_BITS_1) != ZVP_RESULT_OK) {
    zvp::SetPortIoForTesting(nullptr);
    return -1;
  }
  readCalls = writeCalls = 0;
  const double seconds = ExchangeSeconds(target);
  ZVP_CloseLink(id);
  zvp::SetPortIoForTesting(nullptr);
  return seconds;
}

// A temporary configuration folder for the whole run, set before anything
// looks for a port; removed at the end.
class PrivateConfig {
 public:
  PrivateConfig() {
    char pattern[] = "/tmp/zvp-exchange-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  ~PrivateConfig() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool Ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
};

}  // namespace

int main() {
  const PrivateConfig config;
  if (!config.Ok()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  const double megabytes = 2.0 * kTextSize * kRounds / 1e6;
  countingIo = zvp::SystemPortIo();
  countingIo.read = CountedRead;
  countingIo.write = CountedWrite;
  double plain = 0, turns = 0, exchange = 0;
  for (int i = 0; i < kRepeats; ++i) {
    double p = 0, t = 0;
    {
      zvp::testing::PtyTarget target(kPort);
      p = PlainCopySeconds(target);
    }
    {
      zvp::testing::PtyTarget target(kPort);
      t = SameTurnsCopySeconds(target);
    }
    const double e = MeasureExchange();
    if (e < 0) {
      std::fprintf(stderr, "cannot open the pseudo-terminal\n");
      return 1;
    }
    plain = i == 0 ? p : std::min(plain, p);
    turns = i == 0 ? t : std::min(turns, t);
    exchange = i == 0 ? e : std::min(exchange, e);
  }

  // Two text chunks per exchange, one each way.
  const double chunks = 2.0 * kRounds;
  std::printf("%d exchanges of %zu bytes of text each way over a pseudo-terminal, best of %d\n",
              kRounds, kTextSize, kRepeats);
  std::printf("  plain copy:       %8.1f MB/s\n", megabytes / plain);
  std::printf("  mailbox exchange: %8.1f MB/s (%.0f %% of the plain copy; goal: at least 70 %%)\n",
              megabytes / exchange, 100.0 * plain / exchange);
  std::printf("  same bytes and turns, plain reads and writes: %8.1f MB/s (%.0f %% of the plain copy)\n",
              megabytes / turns, 100.0 * plain / turns);
  std::printf("  mailbox exchange against the same-turns copy: %.0f %%\n", 100.0 * turns / exchange);
  // Six more changes of direction than the plain copy's two.
  std::printf("  cost of one change of direction: %.1f us\n", (turns - plain) / kRounds / 6 * 1e6);
  std::printf("  read calls per chunk:  %.1f\n", readCalls.load() / chunks);
  std::printf("  write calls per chunk: %.1f\n", writeCalls.load() / chunks);
  return 0;
}
