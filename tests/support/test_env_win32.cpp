/*
 * Windows helpers: temporary folders are named from random numbers, and variables are set with
 * _putenv_s.
 */
#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <stdlib.h>

#include "test_env.h"

namespace zvp::testing {

std::string MakeTempDir(const std::string& prefix) {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // CreateDirectoryA fails on a name that exists, so up to 100 random names are tried before
  // throwing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir = base / (prefix + "-" + std::to_string(random()));
    if (::CreateDirectoryA(dir.string().c_str(), nullptr)) return dir.string();
  }
  throw std::runtime_error("no temporary folder under " + base.string());
}

void SetEnv(const char* name, const std::string& value) { ::_putenv_s(name, value.c_str()); }

}  // namespace zvp::testing
