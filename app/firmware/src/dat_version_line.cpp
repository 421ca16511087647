// Line 1 of every DAT file.
#include "dat_rules.h"
#include "text_rules.h"

namespace firmware {
namespace {
constexpr std::string_view kVersionKeyword = "VERSION";
}

std::optional<int32_t> ReadVersionLine(const std::string& line) {
  if (!StartsWithIgnoreCase(line, kVersionKeyword)) return std::nullopt;
  // The search starts at index 1, inside the keyword, and the first digit run decides. "Version 2"
  // gives 2, and "VERSION" alone gives nothing.
  for (size_t i = 1; i < line.size(); ++i) {
    if (IsDigit(line[i])) return ReadDecimal(std::string_view(line).substr(i));
  }
  return std::nullopt;
}

}  // namespace firmware
