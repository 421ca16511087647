#include <windows.h>

#include "loaded_library.h"

namespace cli {
namespace {

constexpr const char* kZvpLibrary = "zvp.dll";

}  // namespace

std::string LoadedZvpFile() {
  // The program is linked against the library, so it is loaded already.
  const HMODULE library = ::GetModuleHandleA(kZvpLibrary);
  if (library == nullptr) return {};
  char path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(library, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(path, length);
}

}  // namespace cli
