#include "port_name.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace zvp {
namespace {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;  // relative values are ignored, as XDG says
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  return std::string(home != nullptr ? home : "") + "/.config";
}

// Whether there is an entry of that name at all, without following it: a
// link whose target is missing still exists.
bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string PortName(int32_t port) {
  return "COM" + std::to_string(static_cast<uint32_t>(port) & 0xFFu);
}

std::string PortsFolder() {
  // A program may name its own folder, for one run that uses a device the
  // user named directly; only an absolute path is taken, so that the folder
  // cannot depend on the working directory.
  const char* chosen = std::getenv(kPortsDirVariable);
  if (chosen != nullptr && chosen[0] == '/') return chosen;
  return ConfigHome() + "/zvp/ports";
}

std::string ResolvePortDevice(int32_t port) {
  std::string mapped = PortsFolder() + "/" + PortName(port);
  // A link is the user's choice and decides even when its target is
  // missing: the standard device could be another, live port.
  if (EntryExists(mapped)) return mapped;
  unsigned n = static_cast<uint32_t>(port) & 0xFFu;
  if (n == 0) return {};
  return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace zvp
