/*
 * Formats bytes as hexadecimal text: a space-separated upper-case dump, lower-case digit pairs, or
 * one 0x-prefixed byte, each byte as two digits, high nibble first.
 */
#include "firmware/hex_text.h"

namespace firmware {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

void AppendPair(std::string& out, uint8_t byte, const char* digits) {
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

}  // namespace

std::string HexDump(const uint8_t* data, std::size_t size) {
  std::string out;
  // Two digits and one separator per byte: {0x0A, 0xFF} gives "0A FF".
  out.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) out += ' ';
    AppendPair(out, data[i], kUpperDigits);
  }
  return out;
}

std::string HexDigits(const uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) AppendPair(out, data[i], kLowerDigits);
  return out;
}

std::string HexByte(uint8_t value) {
  std::string out = "0x";
  AppendPair(out, value, kUpperDigits);
  return out;
}

}  // namespace firmware
