/*
 * Converts between COM port numbers and their "COM<n>" names.
 */
#include <cctype>
#include <charconv>

#include "port_name.h"
#include "serial/com_route.h"

namespace serial {

constexpr const char* kComPrefix = "COM";
constexpr std::size_t kComPrefixLength = 3;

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
  // Trailing text and leading zeros are rejected, so "COM3x" and "COM03" give 0 while "com3" gives
  // 3.
  if (error != std::errc() || at != last || *first == '0') return 0;
  // Negative numbers and numbers above 255 also give 0.
  return number >= kFirstComNumber && number <= kLastComNumber ? number : 0;
}

}  // namespace serial
