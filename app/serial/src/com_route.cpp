#include "serial/com_route.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <filesystem>

#include "port_name.h"

namespace serial {

constexpr const char* kComPrefix = "COM";
constexpr std::size_t kComPrefixLength = 3;

std::string PortsFolder() { return zvp::PortsFolder(); }

std::string ComName(int number) { return zvp::PortName(number); }

int ComNumberOf(const std::string& text) {
  if (text.size() <= kComPrefixLength) return 0;
  for (std::size_t i = 0; i < kComPrefixLength; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kComPrefix[i]) return 0;
  }
  int number = 0;
  const char* first = text.data() + kComPrefixLength;
  const char* last = text.data() + text.size();
  auto [at, error] = std::from_chars(first, last, number);
  if (error != std::errc() || at != last || *first == '0') return 0;
  return number >= kFirstComNumber && number <= kLastComNumber ? number : 0;
}

ComRoute RouteOf(int number) {
  ComRoute route;
  route.number = number;
  route.linkPath = PortsFolder() + "/" + ComName(number);
  struct stat st {};
  route.mapped = ::lstat(route.linkPath.c_str(), &st) == 0;
  if (route.mapped) {
    std::error_code ec;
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
