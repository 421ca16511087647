#include "user_profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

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

std::string GetProfileUser(PrivateProfile& profile, const std::string& userName) {
  const std::string section = userName.empty() || userName.size() >= kUserSectionCapacity
                                  ? std::string(kDefaultUserSection)
                                  : userName;
  if (profile.GetInt(kProgramSection, kVersionKey, 0) != kProfileVersion) {
    profile.Delete();
    profile.WriteInt(kProgramSection, kVersionKey, kProfileVersion);
  }
  return section;
}

UserSettings LoadUserSettings(const PrivateProfile& profile, const std::string& section) {
  UserSettings s;
  s.Advanced = profile.GetInt(section, "Advanced", 1);
  s.ComPort = profile.GetInt(section, "ComPort", 0);
  s.Rack = profile.GetInt(section, "Rack", 0);
  s.Slot = profile.GetInt(section, "Slot", 0);
  s.DATPath = profile.GetString(section, "DATPath", "");
  s.EMFDir = profile.GetString(section, "EMFDir", "");
  return s;
}

void SaveUserSettings(PrivateProfile& profile, const std::string& section, const UserSettings& s) {
  // One replacement of the file: a crash never leaves half the settings saved.
  profile.WriteStrings(section, {{"Advanced", std::to_string(s.Advanced)},
                                 {"ComPort", std::to_string(s.ComPort)},
                                 {"Rack", std::to_string(s.Rack)},
                                 {"Slot", std::to_string(s.Slot)},
                                 {"DATPath", s.DATPath},
                                 {"EMFDir", s.EMFDir}});
}

}  // namespace ui
