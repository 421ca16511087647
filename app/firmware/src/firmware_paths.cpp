#include "firmware/firmware_paths.h"

namespace firmware {
namespace {
constexpr char kCurrentDirectory = '.';
}

std::string DirectoryPart(const std::string& path) {
  if (path.empty()) return {};
  size_t last = path.find_last_of(kPathSeparators);
  // A bare file name lies in the current directory.
  if (last == std::string::npos) return std::string(1, kCurrentDirectory);
  if (last == 0) return std::string(1, kPathSeparator);  // the root directory
  return path.substr(0, last);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == kPathSeparator) return directory + name;
  return directory + kPathSeparator + name;
}

}  // namespace firmware
