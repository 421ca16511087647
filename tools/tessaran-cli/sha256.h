// SHA-256 of a byte stream, for the run report's record of which
// firmware images went to a device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

class Sha256 {
 public:
  Sha256();
  void Update(const uint8_t* data, size_t size);
  // The digest; the object must not be updated afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t totalBytes_ = 0;
};

// Lower-case hex of the digest of `data`.
std::string Sha256Hex(const uint8_t* data, size_t size);
// Lower-case hex of a digest.
std::string Sha256Hex(const std::array<uint8_t, 32>& digest);

}  // namespace cli
