/*
 * Creates and removes the COM-number links in the ports folder. MapPort checks the number and that
 * the device is a character device. It then points a new symlink at a stable name for the device
 * and renames it over the link, so the link is replaced in one step and is never seen absent.
 * UnmapPort removes only a symbolic link, leaving any other file of that name. MapResultText gives
 * the user's message for each result.
 */
#include "serial/port_mapping.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "serial/com_route.h"

namespace serial {
namespace {

namespace fs = std::filesystem;

bool ValidNumber(int number) { return number >= kFirstComNumber && number <= kLastComNumber; }

// A free name beside the link for the new link.
std::string TemporaryLinkName(const std::string& link) {
  // The process id keeps the temporary names of concurrently running instances apart.
  return link + ".new-" + std::to_string(::getpid());
}

}  // namespace

MapResult MapPort(int number, const std::string& device, std::string* linkedTo,
                  const std::string& byIdFolder) {
  if (!ValidNumber(number)) return MapResult::BadNumber;
  struct stat st {};
  // stat follows links, so a dangling link given as the device counts as Missing.
  if (device.empty() || ::stat(device.c_str(), &st) != 0) return MapResult::Missing;
  if (!S_ISCHR(st.st_mode)) return MapResult::NotCharDevice;
  std::error_code ec;
  // A relative name would change its meaning with the folder it lies in.
  const std::string target = StableNameOf(fs::absolute(device, ec).string(), byIdFolder);
  const std::string folder = PortsFolder();
  // An error here is ignored: if the folder cannot be made, symlink fails below and gives
  // CannotWrite.
  fs::create_directories(folder, ec);
  const std::string link = folder + "/" + ComName(number);
  const std::string temporary = TemporaryLinkName(link);
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return MapResult::CannotWrite;
  // rename replaces an existing link atomically. On failure the temporary link is removed, so none
  // is left behind.
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return MapResult::CannotWrite;
  }
  // linkedTo is optional. It receives the stable name actually written, which may differ from
  // `device`.
  if (linkedTo != nullptr) *linkedTo = target;
  return MapResult::Ok;
}

MapResult UnmapPort(int number) {
  if (!ValidNumber(number)) return MapResult::BadNumber;
  const std::string link = PortsFolder() + "/" + ComName(number);
  struct stat st {};
  // lstat, not stat, so a dangling link can still be removed.
  if (::lstat(link.c_str(), &st) != 0) return MapResult::NotMapped;
  if (!S_ISLNK(st.st_mode)) return MapResult::NotALink;
  return ::unlink(link.c_str()) == 0 ? MapResult::Ok : MapResult::CannotWrite;
}

std::string MapResultText(MapResult result) {
  switch (result) {
    case MapResult::Ok: return "done";
    case MapResult::BadNumber: return "not a COM port from COM1 to COM255";
    case MapResult::Missing: return "no such device";
    case MapResult::NotCharDevice: return "not a character device";
    case MapResult::NotMapped: return "not mapped";
    case MapResult::NotALink: return "not a link: left as it is";
    case MapResult::CannotWrite: return "the ports folder cannot be written";
  }
  return "";
}

}  // namespace serial
