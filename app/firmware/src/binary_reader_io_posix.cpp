// Opening and positioned reads of a release file on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "binary_reader_io.h"

namespace firmware {

int OpenRegularFile(const std::string& path, uint64_t* size) {
  // O_NONBLOCK so that opening a FIFO cannot hang; regular files ignore it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

void CloseFile(int fd) { ::close(fd); }

long ReadFileAt(int fd, uint8_t* dest, size_t count, uint64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, dest, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

}  // namespace firmware
