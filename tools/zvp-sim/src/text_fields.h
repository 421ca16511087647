// Small helpers for reading scenario text: words, numbers, yes/no.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/ascii_compare.h"

namespace zvpsim::text {

std::string_view Trim(std::string_view s);
std::vector<std::string_view> Words(std::string_view s);
using firmware::EqualsIgnoreCase;

// Decimal, or hexadecimal with 0x; the whole word, within [min, max].
std::optional<int64_t> Number(std::string_view word, int64_t min, int64_t max);

// yes/no, on/off, true/false, 1/0.
std::optional<bool> Switch(std::string_view word);

}  // namespace zvpsim::text
