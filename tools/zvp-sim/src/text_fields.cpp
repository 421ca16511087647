/*
 * Parses configuration-style text: it trims whitespace, splits lines into words, reads bounded
 * integers and reads on/off switches. Every helper works on string_view, so the views it returns
 * point into the caller's string and must not outlive it.
 */
#include "text_fields.h"

#include <cctype>
#include <charconv>

namespace zvpsim::text {

namespace {
// Only these four characters count; a vertical tab or form feed is part of a word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Runs of spaces produce no empty words, and an empty or all-space input gives an empty vector.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}


// "0x1F" gives 31. A bare "0x" stays base 10 and fails at the 'x'. Trailing characters, as in
// "12a", fail, and bounds are inclusive.
std::optional<int64_t> Number(std::string_view word, int64_t min, int64_t max) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  if (word.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// Matched case-insensitively through EqualsIgnoreCase: "ON" gives true and "2" gives nullopt.
std::optional<bool> Switch(std::string_view word) {
  for (std::string_view on : {"yes", "on", "true", "1"}) {
    if (EqualsIgnoreCase(word, on)) return true;
  }
  for (std::string_view off : {"no", "off", "false", "0"}) {
    if (EqualsIgnoreCase(word, off)) return false;
  }
  return std::nullopt;
}

}  // namespace zvpsim::text
