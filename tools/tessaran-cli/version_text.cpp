/*
 * Builds the --version text: the tool's own version line, then, when a libzvp file is loaded, its
 * release number taken from the file's name, or a note that it is not known.
 */
#include "version_text.h"

#include "loaded_library.h"
#include "tool_version.h"

namespace cli {
namespace {

constexpr const char* kSharedObjectSuffix = ".so.";

}  // namespace

std::string LibraryFileVersion(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t suffix = base.find(kSharedObjectSuffix);
  if (suffix == std::string::npos) return {};
  const std::string version = base.substr(suffix + std::char_traits<char>::length(kSharedObjectSuffix));
  // "libzvp.so.0" names only the ABI, not the release.
  return version.find('.') == std::string::npos ? std::string() : version;
}

std::string VersionText() {
  std::string text = std::string("tessaran-cli ") + tools::kToolVersion + "\n";
  const std::string file = LoadedZvpFile();
  if (file.empty()) return text;
  const std::string version = LibraryFileVersion(file);
  return text + "libzvp " + (version.empty() ? "(version not known)" : version) + " (" + file + ")\n";
}

}  // namespace cli
