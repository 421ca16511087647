#include "sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace cli {

struct Sha256::Context {
  EVP_MD_CTX* digest;
};

void Sha256::FreeContext::operator()(Context* ctx) const {
  EVP_MD_CTX_free(ctx->digest);
  delete ctx;
}

Sha256::Sha256() : ctx_(new Context{EVP_MD_CTX_new()}) {
  // Without a context or the digest the report could name the wrong bytes;
  // both fail only when memory is exhausted.
  if (ctx_->digest == nullptr || EVP_DigestInit_ex(ctx_->digest, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(const uint8_t* data, size_t size) {
  if (size != 0 && EVP_DigestUpdate(ctx_->digest, data, size) != 1) std::abort();
}

std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx_->digest, digest.data(), &length) != 1 || length != digest.size()) std::abort();
  return digest;
}

}  // namespace cli
