// Character classes of the C locale and the small text conversions that the
// DAT file rules use. Bytes at or above 0x80 belong to no class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/ascii_compare.h"

namespace firmware {

bool IsSpace(char c);   // space, tab, LF, VT, FF, CR
bool IsDigit(char c);
bool IsAlnum(char c);   // ASCII letters and digits
bool IsPunct(char c);   // printable, neither space nor letter nor digit

char FoldCase(char c);  // ASCII upper case to lower case
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Reads a decimal number from the start of `text` like "%d": optional white
// space, an optional sign, then digits up to the first non-digit. Empty when
// no digit follows. Values beyond 32 bits are clamped to the nearest limit.
std::optional<int32_t> ReadDecimal(std::string_view text);

}  // namespace firmware
