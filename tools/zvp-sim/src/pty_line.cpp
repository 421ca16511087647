/*
 * Creates the pseudo-terminal that stands for the target's line and watches the PC's use of its
 * slave end. Open must succeed before the other calls mean anything; it starts by calling Close,
 * so it also reopens. Opens and closes of the slave device arrive through inotify, and
 * TakePeerCloses counts them to tell when the PC has gone. PeerSettings reads the termios through
 * the master end, and SameLine compares the result with the target's settings through the parity
 * bits the driver keeps.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zvpsim {

namespace {

// BaudOf searches this table, and any rate not in it reads as 0, so it matches no target baud in
// the table.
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
  // None and even both map to 0, which makes them compare equal. Mark and space use CMSPAR, with
  // PARODD selecting mark.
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
  // Only PARODD and CMSPAR are kept, so other c_cflag bits do not change the result.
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
  // ptsname_r writes into the caller's buffer instead of a shared static one.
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
  // Opened after the held end, so that only the PC's opens are counted.
  peerWatch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Only the device path is watched, so the count covers every open of the slave end, whoever
  // makes it.
  if (peerWatch_ < 0 || ::inotify_add_watch(peerWatch_, name, IN_OPEN | IN_CLOSE) < 0) {
    error = std::string("cannot watch ") + name + ": " + std::strerror(errno);
    Close();
    return false;
  }
  // Starts from zero because the held end was opened before the watch existed.
  peerOpens_ = 0;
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
  if (peerWatch_ >= 0) ::close(peerWatch_);
  peerWatch_ = -1;
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (master_ >= 0) ::close(master_);
  heldSlave_ = -1;
  master_ = -1;
}

// Drains every pending event; the watch is non-blocking, so read fails once none are left. Events
// vary in size (header plus name length). A close with no counted open is ignored. For example,
// two opens and one close return false; a second close returns true.
bool PtyLine::TakePeerCloses() {
  bool closed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(peerWatch_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->mask & IN_OPEN) ++peerOpens_;
      if ((e->mask & IN_CLOSE) && peerOpens_ > 0) {
        --peerOpens_;
        closed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return closed && peerOpens_ == 0;
}

// Does nothing when the line is not open.
void PtyLine::ClearExclusive() const {
  if (heldSlave_ >= 0) ::ioctl(heldSlave_, TIOCNXCL);
}

// Reads baud, parity and stop bits only (CSTOPB set means 2 stop bits). A rate outside kSpeeds
// comes back as baud 0.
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
