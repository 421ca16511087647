// Finding release files on Windows. Names already match ignoring letter
// case here, so a path is used as written.
#include <windows.h>

#include "firmware/firmware_paths.h"

namespace firmware {

std::string ResolveNameCase(const std::string& path) { return path; }

std::string WhyNotReadable(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    // An invalid name counts as not found, like a missing file or folder.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      return "not found";
    }
    return "not readable (system error " + std::to_string(error) + ")";
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "not a file (a directory)";
  // Sharing read and write lets the probe open a file that another program holds open for writing.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return "not readable (system error " + std::to_string(::GetLastError()) + ")";
  }
  // A device or pipe also opens, so only a disk file passes; anything else is reported as not a
  // file.
  const bool isFile = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  return isFile ? std::string() : "not a file";
}

}  // namespace firmware
