/*
 * Manages the COM<n> symlink in libzvp's ports folder that points at the target's pseudo-terminal
 * device. PointPortLink creates the folder if needed and asks MayReplace whether an existing entry
 * may be overwritten. It then builds the new link under a temporary name and renames it into
 * place. RemovePortLink deletes the link only while it still holds this device path, so a link
 * that has since been repointed stays.
 */
#include "port_link.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "port_name.h"

namespace zvpsim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPtyFolder = "/dev/pts/";

// Allows the replacement when nothing is there (or its status cannot be read), when the link
// dangles, or when it leads into /dev/pts/. A plain file or a link to a live device elsewhere is
// refused.
bool MayReplace(const fs::path& link, std::string& error) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(link, ec);
  if (ec || !fs::exists(st)) return true;
  if (!fs::is_symlink(st)) {
    error = link.string() + " exists and is not a link";
    return false;
  }
  const fs::path target = fs::read_symlink(link, ec);
  // fs::exists follows the link, so false here means its target is gone.
  if (ec || !fs::exists(link, ec)) return true;  // dangling
  if (target.string().rfind(kPtyFolder, 0) == 0) return true;
  error = link.string() + " already leads to " + target.string();
  return false;
}

}  // namespace

std::string PortLinkPath(int port) { return zvp::PortsFolder() + "/" + zvp::PortName(port); }

bool PointPortLink(const std::string& linkPath, const std::string& device, std::string& error) {
  const fs::path link(linkPath);
  std::error_code ec;
  fs::create_directories(link.parent_path(), ec);
  if (ec) {
    error = "cannot create " + link.parent_path().string() + ": " + ec.message();
    return false;
  }
  if (!MayReplace(link, error)) return false;
  // A new link under a temporary name, renamed over the old one, so that
  // the port never disappears for a PC that opens it meanwhile.
  const fs::path temporary = link.string() + ".zvp-sim-" + std::to_string(::getpid());
  // Clears a temporary name left behind by an earlier run with the same process id; errors are
  // ignored.
  fs::remove(temporary, ec);
  fs::create_symlink(device, temporary, ec);
  if (!ec) fs::rename(temporary, link, ec);
  if (ec) {
    error = "cannot make the link " + linkPath + ": " + ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

void RemovePortLink(const std::string& linkPath, const std::string& device) {
  std::error_code ec;
  // The link's stored text is compared as written, so a link naming the same device by another
  // path is left in place.
  if (fs::is_symlink(fs::symlink_status(linkPath, ec)) &&
      fs::read_symlink(linkPath, ec).string() == device) {
    fs::remove(linkPath, ec);
  }
}

}  // namespace zvpsim
