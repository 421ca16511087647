// Finding release files on Linux: names matched ignoring letter case, and
// why a file cannot be read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "firmware/firmware_paths.h"
#include "text_rules.h"

namespace firmware {

std::string ResolveNameCase(const std::string& path) {
  struct stat st {};
  // A path that already exists, whatever it names, is returned unchanged, so the directory is
  // listed only when the exact name is missing.
  if (::stat(path.c_str(), &st) == 0) return path;

  size_t last = path.rfind(kPathSeparator);
  // Without a separator the leaf is looked for in the current directory.
  std::string directory = last == std::string::npos ? "." : path.substr(0, last + 1);
  std::string leaf = last == std::string::npos ? path : path.substr(last + 1);
  if (leaf.empty()) return path;

  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return path;
  std::string match;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    // When several entries equal the leaf ignoring case, the byte-wise smallest wins, so the
    // choice does not depend on readdir's order: "A.EMF" beats "a.emf".
    if (EqualsIgnoreCase(name, leaf) && (match.empty() || name < match)) match = name;
  }
  if (match.empty()) return path;
  return last == std::string::npos ? match : path.substr(0, last + 1) + match;
}

std::string WhyNotReadable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "not found";
    return std::string("not readable (") + std::strerror(errno) + ")";
  }
  if (S_ISDIR(st.st_mode)) return "not a file (a directory)";
  if (!S_ISREG(st.st_mode)) return "not a file";
  // The open only probes permission and is closed at once; an empty result means the file is
  // readable.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("not readable (") + std::strerror(errno) + ")";
  ::close(fd);
  return {};
}

}  // namespace firmware
