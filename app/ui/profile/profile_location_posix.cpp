#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "user_profile.h"

namespace ui {

std::string ProfileFilePath(const std::string& programBaseName) {
  std::string home;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    home = xdg;
  } else if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    home = std::string(h) + "/.config";
  } else {
    home = ".";
  }
  return home + "/" + programBaseName + ".INI";
}

std::string CurrentUserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr) {
    return {};
  }
  return found->pw_name;
}

}  // namespace ui
