// Linux backend of the port table: termios serial ports and pseudo-terminals.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "device_kind.h"
#include "port_io.h"

namespace zvp {
namespace {

int OpenExclusive(const char* devicePath) {
  // O_NONBLOCK so that the open waits neither for carrier nor for the other
  // end of a FIFO; cleared below. Neither O_CREAT nor O_TRUNC: a name that
  // leads to a file must leave it as it was.
  int fd = ::open(devicePath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // Checked on the descriptor, before anything else touches it: a regular
  // file, FIFO or /dev/null behind the name is a port that does not exist.
  if (KindOfOpenFile(fd) != DeviceKind::kTerminal) {
    ::close(fd);
    errno = ENOTTY;
    return -1;
  }
  // flock refuses a second opener even when it runs as root, which
  // TIOCEXCL alone does not.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  ::ioctl(fd, TIOCEXCL);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ParityFlags(uint8_t code, tcflag_t& flags) {
  switch (code) {
    case 0: flags = 0; return true;                            // none
    case 1: flags = PARENB | PARODD; return true;              // odd
    case 2: flags = PARENB; return true;                       // even
    case 3: flags = PARENB | CMSPAR | PARODD; return true;     // mark
    case 4: flags = PARENB | CMSPAR; return true;              // space
    default: return false;
  }
}

bool StopBitFlags(uint8_t code, tcflag_t& flags) {
  switch (code) {
    case 0: flags = 0; return true;
    // 1.5 stop bits do not exist in termios; the nearest is 2.
    case 1:
    case 2: flags = CSTOPB; return true;
    default: return false;
  }
}

bool DataBitFlags(uint8_t bits, tcflag_t& flags) {
  switch (bits) {
    case 5: flags = CS5; return true;
    case 6: flags = CS6; return true;
    case 7: flags = CS7; return true;
    case 8: flags = CS8; return true;
    default: return false;
  }
}

void Configure(int fd, const LineSettings& s) {
  termios tio{};
  tcflag_t parity = 0, stop = 0, size = 0;
  // Like a refused line set-up on any system: settings with an unknown code
  // leave the port as it was.
  if (::tcgetattr(fd, &tio) == 0 && ParityFlags(s.parity, parity) &&
      StopBitFlags(s.stopBits, stop) && DataBitFlags(s.dataBits, size)) {
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | size | parity | stop;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    // glibc takes plain rates as well as the B constants.
    ::cfsetspeed(&tio, static_cast<speed_t>(s.baudRate));
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  int lines = (s.dtrOn ? TIOCM_DTR : 0) | (s.rtsOn ? TIOCM_RTS : 0);
  if (lines != 0) ::ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals refuse this
  // USB adapters otherwise hold short packets back for up to 16 ms.
  serial_struct serial{};
  if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &serial);
  }
}

WaitResult WaitReadable(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    // Rounded up, and polled again if the system wakes us early, so that a
    // time-out never ends before the full time has passed.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, left.count() < 0 ? 0 : static_cast<int>(left.count()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (n == 0) {
      if (Clock::now() < deadline) continue;
      return WaitResult::kTimedOut;
    }
    if (p.revents & POLLIN) return WaitResult::kReadable;
    return WaitResult::kFailed;  // POLLHUP, POLLERR, POLLNVAL: the device is gone
  }
}

long Read(int fd, const iovec* parts, int count) {
  for (;;) {
    ssize_t n = ::readv(fd, parts, count);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long Write(int fd, const iovec* parts, int count) {
  for (;;) {
    ssize_t n = ::writev(fd, parts, count);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void Drain(int fd) { ::tcdrain(fd); }

void PurgeBuffers(int fd, Purge what) {
  ::tcflush(fd, what == Purge::kInput ? TCIFLUSH : TCIOFLUSH);
}

void SetBreak(int fd, bool on) { ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK); }

void Close(int fd) {
  // A pseudo-terminal keeps the exclusive flag while its other end is open;
  // clear it so that the next open by an ordinary user succeeds.
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

void SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::time_t Now() { return std::time(nullptr); }

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// errno is all there is; a terminal keeps no error state to clear.
int TakeError(int) { return errno; }

constexpr PortIo kLinuxPortIo = {
    OpenExclusive, Configure, WaitReadable, Read, Write,    Drain,
    PurgeBuffers,  SetBreak,  Close,        SleepMs, Now,   SteadyMs,
    TakeError,
};

}  // namespace

const PortIo& SystemPortIo() { return kLinuxPortIo; }

}  // namespace zvp
