// The profile in the user's application data folder (%APPDATA%), which
// roams with the user's account.
#include <windows.h>

#include "user_profile.h"

namespace ui {
namespace {

constexpr const char* kAppDataVariable = "APPDATA";

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         path.rfind("\\\\", 0) == 0;
}

std::string Environment(const char* name) {
  char value[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableA(name, value, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(value, length);
}

}  // namespace

std::string ProfileFilePath(const std::string& programBaseName) {
  std::string folder = Environment(kAppDataVariable);
  if (!IsAbsolute(folder)) folder = ".";
  return folder + "\\" + programBaseName + ".INI";
}

}  // namespace ui
