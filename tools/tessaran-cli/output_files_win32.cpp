// The report and trace files on Windows: files are told apart by volume and
// file index, and a replacement is flushed to the disk and moved over the
// old file in one step.
#include <windows.h>
// <windows.h> names its own ReplaceFile function this way; ours is meant.
#undef ReplaceFile

#include <algorithm>

#include "output_files.h"

namespace cli {
namespace {

struct FileId {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileId&) const = default;
};

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

// Opens `path` only to look at it: any file, directory or device, shared with
// everyone, nothing read or written.
HANDLE OpenToLookAt(const std::string& path) {
  return ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IdOf(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// A name beside `path` for its replacement: same folder, so that the move
// stays on one volume.
std::string TemporaryName(const std::string& path, int attempt) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt) +
         ".tmp";
}

// Creates a new temporary file beside `path`; INVALID_HANDLE_VALUE if none
// can be made.
HANDLE CreateTemporary(const std::string& path, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryName(path, attempt);
    const HANDLE h = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    constexpr std::size_t kMaxWrite = 1u << 30;
    const DWORD chunk = static_cast<DWORD>(std::min(text.size() - done, kMaxWrite));
    DWORD written = 0;
    if (!::WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

std::string RefuseOutputPath(const std::string& path, const std::vector<KeptFile>& kept) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // a new file, or a fault found when written
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a directory";
  const Handle target{OpenToLookAt(path)};
  FileId targetId;
  if (target.h == INVALID_HANDLE_VALUE) return {};
  if (::GetFileType(target.h) != FILE_TYPE_DISK || !IdOf(target.h, targetId)) return "it is not a regular file";
  for (const KeptFile& k : kept) {
    if (k.path.empty()) continue;
    const Handle other{OpenToLookAt(k.path)};
    FileId otherId;
    if (other.h != INVALID_HANDLE_VALUE && IdOf(other.h, otherId) && otherId == targetId) return "it is " + k.what;
  }
  return {};
}

bool CanReplaceFile(const std::string& path) {
  std::string name;
  const HANDLE h = CreateTemporary(path, name);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  ::DeleteFileA(name.c_str());
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string name;
  const HANDLE h = CreateTemporary(path, name);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(h, text) && ::FlushFileBuffers(h);
  const bool closed = ::CloseHandle(h) != 0;
  if (!closed || !written ||
      !::MoveFileExA(name.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileA(name.c_str());
    return false;
  }
  return true;
}

}  // namespace cli
