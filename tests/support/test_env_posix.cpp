/*
 * POSIX helpers: temporary folders come from mkdtemp under /tmp, and setenv always overwrites.
 */
#include <stdlib.h>

#include <system_error>

#include "test_env.h"

namespace zvp::testing {

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so the pattern then holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  return pattern;
}

void SetEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace zvp::testing
