// SHA-256 of a byte stream (OpenSSL's libcrypto; the system's cryptography
// API on Windows), for the run report's record of which firmware images went
// to a device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cli {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void Update(const uint8_t* data, size_t size);
  // The digest; the object must not be updated afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  struct Context;
  struct FreeContext {
    void operator()(Context* ctx) const;
  };
  std::unique_ptr<Context, FreeContext> ctx_;
};

// Lower-case hex of the digest of `data`.
std::string Sha256Hex(const uint8_t* data, size_t size);
// Lower-case hex of a digest.
std::string Sha256Hex(const std::array<uint8_t, 32>& digest);

}  // namespace cli
