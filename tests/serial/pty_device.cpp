/*
 * Opens a pseudo-terminal whose slave node plays the serial adapter, makes a temporary root
 * holding a by-id folder, and points ZVP_PORTS_DIR at root/ports so that mapping code writes its
 * COM links there. The destructor undoes all three in turn: it closes the master, unsets the
 * variable and removes the root. HoldInChild and EndChild fork a process that keeps the node open,
 * with or without a flock, until it is killed.
 */
#include "pty_device.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace serial::testing {

namespace fs = std::filesystem;

PtyDevice::PtyDevice() {
  // grantpt and unlockpt must both succeed before the slave node can be opened by anyone.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // ptsname returns a static buffer, so the name is copied into node_ at once.
  node_ = ::ptsname(master_);
  char pattern[] = "/tmp/serial-test-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern;
  fs::create_directories(ByIdFolder());
  ::setenv("ZVP_PORTS_DIR", PortsFolder().c_str(), 1);
}

PtyDevice::~PtyDevice() {
  Unplug();
  ::unsetenv("ZVP_PORTS_DIR");
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void PtyDevice::Unplug() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

int HoldInChild(const std::string& device, bool lock) {
  int ready[2];
  // A pipe failure returns -1, which EndChild ignores.
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  // The child writes its byte only after the open and the lock attempt, and then pauses forever.
  // The parent's blocking read therefore returns only once the child holds the device. The byte is
  // written even if the open failed.
  if (pid == 0) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 && lock) ::flock(fd, LOCK_EX | LOCK_NB);
    char done = 'x';
    (void)!::write(ready[1], &done, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char got = 0;
  (void)!::read(ready[0], &got, 1);
  ::close(ready[0]);
  return pid;
}

void EndChild(int pid) {
  // Guards against the -1 from a failed pipe and against pid 0.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace serial::testing
