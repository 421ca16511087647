// The user's selections in the main window, kept between runs in the
// program's profile file, one section per operating-system user.
#pragma once

#include <cstdint>
#include <string>

#include "private_profile.h"

namespace ui {

struct UserSettings {
  int32_t Advanced = 1;
  int32_t ComPort = 0;
  int32_t Rack = 0;
  int32_t Slot = 0;
  std::string DATPath;
  std::string EMFDir;
};

// The section that holds the profile's version stamp, and its value.
inline constexpr const char* kProgramSection = "Tessaran";
inline constexpr const char* kVersionKey = "Version";
inline constexpr int32_t kProfileVersion = 3;
// The user section when the user name cannot be obtained.
inline constexpr const char* kDefaultUserSection = "ZIR_DefaultUser";
// Size of the section-name buffer, terminator included.
inline constexpr size_t kUserSectionCapacity = 64;

// <config home>/<program base name>.INI, the config home being
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. On
// Windows %APPDATA%\<program base name>.INI.
std::string ProfileFilePath(const std::string& programBaseName);

// The section name for `userName` (empty, or too long for the 64-character
// buffer: "ZIR_DefaultUser"), after applying the version stamp: a file whose
// version is not 3 is deleted and a new one stamped.
std::string GetProfileUser(PrivateProfile& profile, const std::string& userName);

UserSettings LoadUserSettings(const PrivateProfile& profile, const std::string& section);
void SaveUserSettings(PrivateProfile& profile, const std::string& section, const UserSettings& s);

}  // namespace ui
