#include "engine/secret.h"

#include <string.h>

namespace engine {

void WipeSecret(std::string& secret) {
  // explicit_bzero is not optimised away, unlike a plain memset on memory
  // that is about to be dropped.
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

}  // namespace engine
