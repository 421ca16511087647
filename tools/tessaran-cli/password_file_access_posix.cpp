/*
 * Returns a warning naming the file's mode in octal and a chmod 600 command when the password file
 * has any group or other permission bit; nothing when stat fails.
 */
#include <sys/stat.h>

#include <cstdio>

#include "terminal_prompts.h"

namespace cli {

std::string PasswordFileAccessWarning(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return "Warning: the password file " + path + " can be read by other users (mode " + mode +
         "); make it private with: chmod 600 " + path;
}

}  // namespace cli
