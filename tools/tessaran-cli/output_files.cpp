#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cli {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name beside `path` for its replacement: same directory, so the rename
// stays on one file system.
std::string TemporaryName(const std::string& path, int attempt) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// Creates a new temporary file beside `path`; -1 if none can be made.
int CreateTemporary(const std::string& path, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryName(path, attempt);
    // 0666: the user's umask decides, as for any file the program writes.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string RefuseOutputPath(const std::string& path, const std::vector<KeptFile>& kept) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return {};  // a new file, or a fault found when written
  if (S_ISDIR(target.st_mode)) return "it is a directory";
  if (!S_ISREG(target.st_mode)) return "it is not a regular file";
  for (const KeptFile& k : kept) {
    struct stat other {};
    if (!k.path.empty() && ::stat(k.path.c_str(), &other) == 0 && SameFile(target, other)) {
      return "it is " + k.what;
    }
  }
  return {};
}

bool CanReplaceFile(const std::string& path) {
  std::string name;
  const int fd = CreateTemporary(path, name);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string name;
  const int fd = CreateTemporary(path, name);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(name.c_str(), path.c_str()) != 0) {
    ::unlink(name.c_str());
    return false;
  }
  return true;
}

}  // namespace cli
