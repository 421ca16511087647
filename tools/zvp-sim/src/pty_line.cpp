#include "pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zvpsim {

namespace {

constexpr std::array<std::pair<speed_t, uint32_t>, 10> kSpeeds = {{
    {B300, 300},
    {B600, 600},
    {B1200, 1200},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
}};

uint32_t BaudOf(speed_t speed) {
  for (const auto& [s, baud] : kSpeeds) {
    if (s == speed) return baud;
  }
  return 0;
}

// The parity bits that survive on a pseudo-terminal.
tcflag_t VisibleParityBits(Parity p) {
  switch (p) {
    case Parity::kOdd: return PARODD;
    case Parity::kMark: return PARODD | CMSPAR;
    case Parity::kSpace: return CMSPAR;
    case Parity::kNone:
    case Parity::kEven: return 0;
  }
  return 0;
}

Parity ParityFromBits(tcflag_t bits) {
  switch (bits & (PARODD | CMSPAR)) {
    case PARODD: return Parity::kOdd;
    case PARODD | CMSPAR: return Parity::kMark;
    case CMSPAR: return Parity::kSpace;
    default: return Parity::kNone;  // or even: the driver hides the difference
  }
}

}  // namespace

bool PtyLine::Open(std::string& error) {
  Close();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  devicePath_ = name;
  heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (heldSlave_ < 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    Close();
    return false;
  }
  // Packet mode: every read starts with a status byte, which tells when
  // the PC throws away what it has sent but the target has not yet read.
  int packet = 1;
  ::ioctl(master_, TIOCPKT, &packet);
  // Bytes pass unchanged until the PC sets its own settings.
  termios tio{};
  ::tcgetattr(master_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(master_, TCSANOW, &tio);
  return true;
}

void PtyLine::Close() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (master_ >= 0) ::close(master_);
  heldSlave_ = -1;
  master_ = -1;
}

std::optional<LineSettings> PtyLine::PeerSettings() const {
  termios tio{};
  if (master_ < 0 || ::tcgetattr(master_, &tio) != 0) return std::nullopt;
  LineSettings s;
  s.baud = BaudOf(::cfgetospeed(&tio));
  s.parity = ParityFromBits(tio.c_cflag);
  s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return s;
}

bool SameLine(const LineSettings& target, const LineSettings& peer) {
  return target.baud == peer.baud && target.stopBits == peer.stopBits &&
         VisibleParityBits(target.parity) == VisibleParityBits(peer.parity);
}

}  // namespace zvpsim
