/*
 * Finds which process holds a serial device, first through /proc/locks and then by scanning each
 * process's open descriptors. FindLockHolder stats the device once, and LockingPid matches each
 * lock line against the device number and inode. Only if no line matches does OpeningPid compare
 * each /proc/<pid>/fd link with the device's canonical path. The pid it finds is then named from
 * its comm file.
 */
#include "serial/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace serial {
namespace {

namespace fs = std::filesystem;

// One line of /proc/locks:
//   "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"
// (pid, then the file's device major:minor in hex and its inode in decimal).
// Blocked waiters carry "->" after the number and are not holders.
std::optional<int> LockingPid(const std::string& line, const struct stat& file) {
  std::istringstream in(line);
  std::string number, kind, mode, access, id;
  int pid = 0;
  if (!(in >> number >> kind)) return std::nullopt;
  if (kind == "->") return std::nullopt;
  if (!(in >> mode >> access >> pid >> id)) return std::nullopt;
  unsigned major = 0, minor = 0;
  unsigned long long inode = 0;
  // The major and minor numbers are hex in the file, so "00:05:87" gives 0, 5 and inode 87, which
  // are compared against the device node's own st_dev and st_ino.
  if (std::sscanf(id.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) return std::nullopt;
  if (major != ::major(file.st_dev) || minor != ::minor(file.st_dev) || inode != file.st_ino) {
    return std::nullopt;
  }
  return pid;
}

std::string CommandName(const std::string& procRoot, int pid) {
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

std::optional<int> PidOfEntry(const fs::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  // Only all-digit entries are processes; /proc also holds names such as locks and self.
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(name);
}

// A process with a descriptor open on the device.
std::optional<int> OpeningPid(const std::string& realDevice, int excludedPid,
                              const std::string& procRoot) {
  std::error_code ec;
  for (const fs::directory_entry& process : fs::directory_iterator(procRoot, ec)) {
    const std::optional<int> pid = PidOfEntry(process);
    if (!pid || *pid == excludedPid) continue;
    std::error_code fdError;
    // For a non-root user, the folders of other users' processes are unreadable, so the error
    // leaves this loop empty and the scan moves on.
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
      std::error_code linkError;
      if (fs::read_symlink(fd.path(), linkError) == realDevice) return pid;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<LockHolder> FindLockHolder(const std::string& device, int excludedPid,
                                         const std::string& procRoot) {
  struct stat file {};
  if (::stat(device.c_str(), &file) != 0) return std::nullopt;
  std::optional<int> pid;
  std::ifstream locks(procRoot + "/locks");
  // The loop stops at the first matching line whose pid is not the excluded one.
  for (std::string line; !pid && std::getline(locks, line);) {
    const std::optional<int> locker = LockingPid(line, file);
    if (locker && *locker != excludedPid) pid = locker;
  }
  if (!pid) {
    std::error_code ec;
    const fs::path real = fs::canonical(device, ec);
    if (!ec) pid = OpeningPid(real.string(), excludedPid, procRoot);
  }
  if (!pid) return std::nullopt;
  return LockHolder{*pid, CommandName(procRoot, *pid)};
}

}  // namespace serial
