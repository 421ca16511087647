/*
 * Finds where each COM<n> leads from its entry in the ports folder.
 */
#include "serial/com_route.h"

#include <sys/stat.h>

#include <filesystem>

#include "port_name.h"

namespace serial {

std::string PortsFolder() { return zvp::PortsFolder(); }

ComRoute RouteOf(int number) {
  ComRoute route;
  route.number = number;
  route.linkPath = PortsFolder() + "/" + ComName(number);
  struct stat st {};
  // lstat does not follow the link, so a link to a vanished device still counts as mapped.
  route.mapped = ::lstat(route.linkPath.c_str(), &st) == 0;
  if (route.mapped) {
    std::error_code ec;
    // Errors are ignored, which leaves the target empty when the entry is not a link.
    route.linkTarget = std::filesystem::read_symlink(route.linkPath, ec).string();
  }
  route.device = zvp::ResolvePortDevice(number);
  return route;
}

std::string ComLabel(int number) {
  const ComRoute route = RouteOf(number);
  const std::string com = ComName(number);
  if (route.mapped) return com + " -> " + route.linkTarget;
  return route.device.empty() ? com : com + " (" + route.device + ")";
}

}  // namespace serial
