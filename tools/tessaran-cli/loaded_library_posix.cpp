/*
 * Finds the loaded zvp library's file by asking the dynamic loader which object holds
 * ZVP_InitMbox, resolving links when possible.
 */
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "loaded_library.h"
#include "zvp.h"

namespace cli {

std::string LoadedZvpFile() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ZVP_InitMbox), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
  return resolved;
}

}  // namespace cli
