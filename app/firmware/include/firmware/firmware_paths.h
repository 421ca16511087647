// Paths of a firmware release: '/' separates directories, on Windows '\\'
// (where '/' is accepted as well).
#pragma once

#include <string>

namespace firmware {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "/";
#endif

// Everything before the last separator; "." (the current directory) for a
// bare file name, "" for an empty path. A file in the root directory gives "/".
std::string DirectoryPart(const std::string& path);

// directory + separator + name, without doubling a trailing separator.
std::string JoinPath(const std::string& directory, const std::string& name);

// `path` if it exists as written; otherwise the entry of its directory whose
// name equals its last component ignoring letter case (the first such entry
// in byte order when there are several); otherwise `path` unchanged.
std::string ResolveNameCase(const std::string& path);

// Why a release file cannot be read, for the user: "not found", "not a file"
// (a directory, a device, ...), "not readable (<reason>)"; empty when it is
// a regular file that can be opened for reading.
std::string WhyNotReadable(const std::string& path);

}  // namespace firmware
