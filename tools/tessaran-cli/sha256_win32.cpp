#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "sha256.h"

namespace cli {

struct Sha256::Context {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

void Sha256::FreeContext::operator()(Context* ctx) const {
  if (ctx->hash != nullptr) ::BCryptDestroyHash(ctx->hash);
  if (ctx->algorithm != nullptr) ::BCryptCloseAlgorithmProvider(ctx->algorithm, 0);
  delete ctx;
}

Sha256::Sha256() : ctx_(new Context) {
  // Without the digest the report could name the wrong bytes; the system's
  // provider is always there, so this fails only when memory is exhausted.
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&ctx_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !BCRYPT_SUCCESS(::BCryptCreateHash(ctx_->algorithm, &ctx_->hash, nullptr, 0, nullptr, 0, 0))) {
    std::abort();
  }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(const uint8_t* data, size_t size) {
  // The call takes at most a ULONG's worth of bytes at a time.
  while (size != 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(size, ULONG_MAX));
    if (!BCRYPT_SUCCESS(::BCryptHashData(ctx_->hash, const_cast<PUCHAR>(data), chunk, 0))) std::abort();
    data += chunk;
    size -= chunk;
  }
}

std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> digest{};
  if (!BCRYPT_SUCCESS(::BCryptFinishHash(ctx_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    std::abort();
  }
  return digest;
}

}  // namespace cli
