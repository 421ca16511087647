// Bytes as hexadecimal text, in the three forms the programs show them: a
// dump for people ("0A 1B FF"), digits for machines ("0a1bff": JSON fields,
// hashes) and one byte as a value ("0x0A").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace firmware {

// Upper-case pairs separated by one space.
std::string HexDump(const uint8_t* data, std::size_t size);
// Lower-case pairs, nothing between them.
std::string HexDigits(const uint8_t* data, std::size_t size);
inline std::string HexDigits(std::string_view bytes) {
  return HexDigits(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
// "0x" and two upper-case digits.
std::string HexByte(uint8_t value);

}  // namespace firmware
