/*
 * Places the profile under XDG_CONFIG_HOME when that is absolute, else under HOME/.config, else in
 * the current folder.
 */
#include <cstdlib>

#include "user_profile.h"

namespace ui {

std::string ProfileFilePath(const std::string& programBaseName) {
  std::string home;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME such as "cfg" is ignored and falls through to HOME.
  if (xdg != nullptr && xdg[0] == '/') {
    home = xdg;
  } else if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    home = std::string(h) + "/.config";
  } else {
    home = ".";
  }
  return home + "/" + programBaseName + ".INI";
}

}  // namespace ui
