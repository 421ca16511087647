// A small INI-file store with the semantics of the classic private-profile
// services: named sections of key=value lines, section and key names matched
// ignoring letter case, missing keys giving the caller's default, integers
// read as a decimal prefix. Every write replaces the file through a
// temporary file and a rename, so a crash never leaves it torn.
//
// Only a regular file (up to 1 MiB) is ever read, replaced or deleted. A
// path that holds anything else (a directory, a FIFO, a device, a dangling
// link, a file too large to be a profile) counts as no profile: reads give
// the defaults, and writes and Delete leave it alone and return false. A
// link to a regular file is read through, and writes replace the file it
// leads to, keeping the link.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class PrivateProfile {
 public:
  explicit PrivateProfile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The value of `key` in `section`, trimmed and without enclosing double
  // quotes; `fallback` when the file, section or key is missing.
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& fallback) const;
  // The leading decimal number of the value (optional sign, digits); 0 when
  // the value starts otherwise; `fallback` when the key is missing.
  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;

  // Sets `key` in `section`, adding the section and the key as needed and
  // keeping every other line. False if the file cannot be written, or if the
  // value holds a line break (it could not be read back as one value).
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInt(const std::string& section, const std::string& key, int32_t value);
  // Sets several keys of one section with a single replacement of the file;
  // false if a value was refused (the others are written) or the write failed.
  using Entry = std::pair<std::string, std::string>;
  bool WriteStrings(const std::string& section, const std::vector<Entry>& entries);

  // Deletes the file (for a link to a regular file, empties that file and
  // keeps the link); true if no profile is left afterwards.
  bool Delete();

 private:
  std::string path_;
};

}  // namespace ui
