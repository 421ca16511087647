/*
 * Acts as the device end of a serial line. A non-blocking raw pty master carries the traffic, and
 * its slave is linked as COM<n> under a temporary XDG_CONFIG_HOME in zvp/ports, so that the
 * library opening that COM number reaches the slave. Receive and ReceiveUntilQuiet collect what
 * the library wrote, and Send feeds it input. After HangUp, reads return nothing and sends of any
 * bytes fail.
 */
#include "pty_target.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zvp::testing {

namespace fs = std::filesystem;

// How long a send waits for the library to make room before giving up.
constexpr int kSendStallMs = 2000;

PtyTarget::PtyTarget(int port) : port_(port) {
  // Non-blocking, so that a send the library stops reading cannot hang a test.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    // errno still holds the failing call's code here, because nothing has run since that call.
    throw std::system_error(errno, std::generic_category(), "posix_openpt");
  }
  slavePath_ = ::ptsname(master_);
  // The master end passes bytes through unchanged.
  termios tio{};
  ::tcgetattr(master_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(master_, TCSANOW, &tio);

  char pattern[] = "/tmp/zvp-test-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::system_error(errno, std::generic_category());
  configHome_ = pattern;
  fs::create_directories(configHome_ + "/zvp/ports");
  // Only the low eight bits of the number are used; port 257 is linked as COM1.
  linkPath_ = configHome_ + "/zvp/ports/COM" + std::to_string(port & 0xFF);
  fs::create_symlink(slavePath_, linkPath_);
  ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

PtyTarget::~PtyTarget() {
  HangUp();
  std::error_code ec;
  fs::remove_all(configHome_, ec);
}

// Each poll gets the full time-out afresh, so the total wait can exceed timeoutMs. It stops early
// on silence, hang-up or error and returns only the bytes that arrived.
std::vector<uint8_t> PtyTarget::Receive(std::size_t n, int timeoutMs) {
  std::vector<uint8_t> out(n);
  std::size_t got = 0;
  while (got < n && master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
    ssize_t r = ::read(master_, out.data() + got, n - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

// Reads in 4096-byte chunks until quietMs passes with no input, then returns everything gathered.
std::vector<uint8_t> PtyTarget::ReceiveUntilQuiet(int quietMs) {
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  while (master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) break;
    ssize_t r = ::read(master_, buffer, sizeof buffer);
    if (r <= 0) break;
    out.insert(out.end(), buffer, buffer + r);
  }
  return out;
}

bool PtyTarget::Send(const std::vector<uint8_t>& bytes) {
  return Send(bytes.data(), bytes.size());
}

// Each chunk waits up to kSendStallMs for room, and partial writes carry on from where they
// stopped. EINTR and EAGAIN retry after another poll. The result is true only when all n bytes
// went out, and an empty send is true at once.
bool PtyTarget::Send(const uint8_t* bytes, std::size_t n) {
  std::size_t done = 0;
  while (done < n && master_ >= 0) {
    pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, kSendStallMs) <= 0 || !(p.revents & POLLOUT)) return false;
    ssize_t w = ::write(master_, bytes + done, n - done);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return done == n;
}

// Setting -1 means a second call, such as the destructor's, closes nothing.
void PtyTarget::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace zvp::testing
