// On Windows a file's access list says who may read it: a password file
// that lets a group standing for other users read it earns a warning.
#include <windows.h>

#include <aclapi.h>

#include "terminal_prompts.h"

namespace cli {
namespace {

struct OtherUsers {
  WELL_KNOWN_SID_TYPE sid;
  const char* name;
};

constexpr OtherUsers kOtherUsers[] = {
    {WinWorldSid, "Everyone"},
    {WinAuthenticatedUserSid, "Authenticated Users"},
    {WinBuiltinUsersSid, "Users"},
    {WinBuiltinGuestsSid, "Guests"},
    {WinAnonymousSid, "Anonymous"},
};

constexpr DWORD kReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// The group that the entry lets read, or nullptr.
const char* ReaderOf(const ACCESS_ALLOWED_ACE& entry) {
  if ((entry.Header.AceFlags & INHERIT_ONLY_ACE) != 0 || (entry.Mask & kReadRights) == 0) return nullptr;
  const PSID sid = const_cast<DWORD*>(&entry.SidStart);
  for (const OtherUsers& other : kOtherUsers) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    if (::CreateWellKnownSid(other.sid, nullptr, buffer, &size) && ::EqualSid(sid, buffer)) return other.name;
  }
  return nullptr;
}

}  // namespace

std::string PasswordFileAccessWarning(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  // No access list at all lets everyone in.
  std::string reader = dacl == nullptr ? "Everyone" : "";
  for (DWORD i = 0; dacl != nullptr && reader.empty() && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) continue;
    if (static_cast<const ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    if (const char* name = ReaderOf(*static_cast<const ACCESS_ALLOWED_ACE*>(entry))) reader = name;
  }
  ::LocalFree(descriptor);
  if (reader.empty()) return {};
  return "Warning: the password file " + path + " can be read by other users (" + reader +
         "); make it private with: icacls \"" + path + "\" /inheritance:r /grant:r \"%USERNAME%\":F";
}

}  // namespace cli
