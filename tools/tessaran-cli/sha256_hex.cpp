/*
 * Hex text of SHA-256 digests: one call hashes a whole buffer, the other formats a finished
 * digest.
 */
#include "sha256.h"

#include "firmware/hex_text.h"

namespace cli {

std::string Sha256Hex(const uint8_t* data, size_t size) {
  Sha256 hash;
  hash.Update(data, size);
  return Sha256Hex(hash.Finish());
}

std::string Sha256Hex(const std::array<uint8_t, 32>& digest) {
  return firmware::HexDigits(digest.data(), digest.size());
}

}  // namespace cli
