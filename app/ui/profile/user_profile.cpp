/*
 * Ties the profile file to the main window's settings. GetProfileUser picks the user's section and
 * resets a profile whose version stamp differs. When it is called before LoadUserSettings and
 * SaveUserSettings, they never read or extend a profile of another version.
 */
#include "user_profile.h"

namespace ui {

std::string GetProfileUser(PrivateProfile& profile, const std::string& userName) {
  // A name of 64 or more characters would not fit the 64-byte buffer with its terminator, so it
  // falls back to the default section.
  const std::string section = userName.empty() || userName.size() >= kUserSectionCapacity
                                  ? std::string(kDefaultUserSection)
                                  : userName;
  // A missing file or key reads as 0, which differs from kProfileVersion, so a new profile is
  // stamped too. The results of Delete and WriteInt are not checked.
  if (profile.GetInt(kProgramSection, kVersionKey, 0) != kProfileVersion) {
    profile.Delete();
    profile.WriteInt(kProgramSection, kVersionKey, kProfileVersion);
  }
  return section;
}

UserSettings LoadUserSettings(const PrivateProfile& profile, const std::string& section) {
  UserSettings s;
  // These defaults match UserSettings' member defaults, Advanced being 1.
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
