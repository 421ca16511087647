#include "private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "firmware/ascii_compare.h"

namespace ui {
namespace {

std::string Trim(const std::string& s) {
  const char* space = " \t\r";
  const size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

using firmware::EqualsIgnoreCase;

// Far above what the program writes, small enough that a huge file cannot
// fill the memory.
constexpr size_t kMaxProfileBytes = 1 << 20;

// Reads at most kMaxProfileBytes; nullopt if the file holds more or a read fails.
std::optional<std::string> ReadBounded(int fd) {
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxProfileBytes) return std::nullopt;
  }
}

// The profile's text: "" when nothing is there; nullopt when the path holds
// anything but a readable regular file of sane size (a directory, a FIFO, a
// device, a dangling link ...), which is then no profile of ours and is left
// alone. A link to a regular file is read through.
std::optional<std::string> ReadProfileText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int statError = errno;
    struct stat link {};
    const bool nothingThere =
        statError == ENOENT && ::lstat(path.c_str(), &link) != 0 && errno == ENOENT;
    return nothingThere ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  // Devices and FIFOs are not even opened.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Non-blocking, and checked again on the opened file: what was stat'ed may
  // have been replaced by a FIFO in the meantime.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text = ReadBounded(fd);
  ::close(fd);
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of a usable profile (none when it is missing); nullopt when the
// path holds no profile of ours.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::optional<std::string> text = ReadProfileText(path);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}

// The file that a replacement renames over: the path itself when it is a
// regular file or nothing is there; for a link to a regular file, the file
// it leads to, so that the link stays (it was made on purpose, for instance
// to keep the profile with the user's other settings); nullopt otherwise.
std::optional<std::string> ReplaceableFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::optional<std::string>(path) : std::nullopt;
  }
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string target = real;
  std::free(real);
  return target;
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

// Writes the lines to a new temporary file beside `path`, flushes it to disk
// and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // A name of our own: never an existing file, nor a link planted there.
  static std::atomic<unsigned> serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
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
  const auto lines = ReadLines(path_);
  if (!lines) return fallback;
  auto value = Find(*lines, section, key);
  if (!value) return fallback;
  if (value->size() >= 2 && value->front() == '"' && value->back() == '"') {
    return value->substr(1, value->size() - 2);
  }
  return *value;
}

int32_t PrivateProfile::GetInt(const std::string& section, const std::string& key,
                               int32_t fallback) const {
  const auto lines = ReadLines(path_);
  if (!lines) return fallback;
  auto value = Find(*lines, section, key);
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
  std::optional<std::vector<std::string>> lines = ReadLines(path_);
  const std::optional<std::string> file = ReplaceableFile(path_);
  if (!lines || !file) return false;
  bool all = true;
  for (const auto& [key, value] : entries) {
    if (value.find_first_of("\r\n") != std::string::npos) {
      all = false;
      continue;
    }
    SetKey(*lines, section, key, value);
  }
  return ReplaceFile(*file, *lines) && all;
}

bool PrivateProfile::WriteInt(const std::string& section, const std::string& key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool PrivateProfile::Delete() {
  if (!ReadProfileText(path_)) return false;  // no profile of ours: left alone
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
  // A link to the profile stays; the file it leads to is emptied instead.
  const std::optional<std::string> file = ReplaceableFile(path_);
  return file && ReplaceFile(*file, {});
}

}  // namespace ui
