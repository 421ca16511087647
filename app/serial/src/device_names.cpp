/*
 * Turns the names a user types into device paths, and devices into their stable by-id names.
 */
#include "serial/device_names.h"

#include <sys/stat.h>

#include <filesystem>

namespace serial {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDevFolder = "/dev";

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string DevicePathOf(const std::string& name, const std::string& byIdFolder) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return name;
  // These would match the folders themselves, which exist.
  if (name == "." || name == "..") return {};
  // The by-id folder is searched first, so a bare name present in both folders resolves to the
  // link; stat follows links, so a dangling link is passed over.
  for (const fs::path& folder : {fs::path(byIdFolder), fs::path(kDevFolder)}) {
    if (Exists(folder / name)) return (folder / name).string();
  }
  return {};
}

std::string StableNameOf(const std::string& device, const std::string& byIdFolder) {
  std::error_code ec;
  const fs::path real = fs::canonical(device, ec);
  if (ec) return device;
  // A by-id folder that cannot be read yields no entries, and the device is returned unchanged.
  for (const fs::directory_entry& entry : fs::directory_iterator(byIdFolder, ec)) {
    std::error_code entryError;
    if (fs::canonical(entry.path(), entryError) == real && !entryError) return entry.path().string();
  }
  return device;
}

std::string UnknownPortText(const std::string& name) {
  return "neither COM1 to COM255 nor a device path, and no device " + name + " in " + kByIdFolder +
         " or " + kDevFolder;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace serial
