// The files a run writes besides its output (the trace, the report): checked
// before anything is sent so that they can never destroy the release or the
// password file, and a report replaced in one step.
#pragma once

#include <string>
#include <vector>

namespace cli {

// A file that a run must never write into, and what it is for the user
// ("the release's DAT file", ...).
struct KeptFile {
  std::string path;
  std::string what;
};

// Why `path` cannot be written, or empty. An existing path must be a regular
// file (not a directory, device or pipe) and none of `kept`, however named:
// compared by device and inode.
std::string RefuseOutputPath(const std::string& path, const std::vector<KeptFile>& kept);

// Whether a file can be created beside `path` (its directory is writable).
bool CanReplaceFile(const std::string& path);

// Writes `text` to a new file beside `path` and renames it over `path`, so
// that a reader sees the old file or the whole new one. False on failure
// (the new file is removed again).
bool ReplaceFile(const std::string& path, const std::string& text);

}  // namespace cli
