#include "private_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace ui {
namespace {

std::string Trim(const std::string& s) {
  const char* space = " \t\r";
  const size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "[name]" -> name
std::optional<std::string> SectionName(const std::string& line) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return Trim(t.substr(1, t.size() - 2));
}

// "key = value" -> key, value
bool SplitKey(const std::string& line, std::string& key, std::string& value) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty();
}

std::optional<std::string> Find(const std::vector<std::string>& lines, const std::string& section,
                                const std::string& key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (auto name = SectionName(line)) {
      inSection = EqualsIgnoreCase(*name, section);
      continue;
    }
    std::string k, v;
    if (inSection && SplitKey(line, k, v) && EqualsIgnoreCase(k, key)) return v;
  }
  return std::nullopt;
}

// Writes the lines to a temporary file beside `path`, flushes it to disk
// and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Sets `key` in `section` of the lines, adding the section and the key as
// needed and keeping every other line.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  const std::string entry = key + "=" + value;
  bool inSection = false;
  std::optional<size_t> sectionEnd;  // index after the section's last key line
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i])) {
      inSection = EqualsIgnoreCase(*name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    std::string k, v;
    if (!inSection || !SplitKey(lines[i], k, v)) continue;
    if (EqualsIgnoreCase(k, key)) {
      lines[i] = entry;
      return;
    }
    sectionEnd = i + 1;
  }
  if (sectionEnd) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
}

}  // namespace

std::string PrivateProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const {
  auto value = Find(ReadLines(path_), section, key);
  if (!value) return fallback;
  if (value->size() >= 2 && value->front() == '"' && value->back() == '"') {
    return value->substr(1, value->size() - 2);
  }
  return *value;
}

int32_t PrivateProfile::GetInt(const std::string& section, const std::string& key,
                               int32_t fallback) const {
  auto value = Find(ReadLines(path_), section, key);
  if (!value) return fallback;
  size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
  int64_t n = 0;
  for (; i < value->size() && std::isdigit(static_cast<unsigned char>((*value)[i])); ++i) {
    n = n * 10 + ((*value)[i] - '0');
    if (n > INT32_MAX) break;  // an absurd value; stops growing here
  }
  n = negative ? -n : n;
  return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

bool PrivateProfile::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) {
  return WriteStrings(section, {{key, value}});
}

bool PrivateProfile::WriteStrings(const std::string& section, const std::vector<Entry>& entries) {
  std::vector<std::string> lines = ReadLines(path_);
  bool all = true;
  for (const auto& [key, value] : entries) {
    if (value.find_first_of("\r\n") != std::string::npos) {
      all = false;
      continue;
    }
    SetKey(lines, section, key, value);
  }
  return ReplaceFile(path_, lines) && all;
}

bool PrivateProfile::WriteInt(const std::string& section, const std::string& key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool PrivateProfile::Delete() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  return !std::filesystem::exists(path_, ec);
}

}  // namespace ui
