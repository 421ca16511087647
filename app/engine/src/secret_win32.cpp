#include <windows.h>

#include "engine/secret.h"

namespace engine {

void WipeSecret(std::string& secret) {
  // SecureZeroMemory is not optimised away, unlike a plain memset on memory
  // that is about to be dropped.
  SecureZeroMemory(secret.data(), secret.capacity());
  secret.clear();
}

}  // namespace engine
