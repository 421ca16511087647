#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "account/user_name.h"

namespace account {

std::string CurrentUserName() {
  // The size the system suggests for the entry's strings, or a generous one
  // when it has no suggestion.
  constexpr std::size_t kFallbackBufferSize = 16384;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : kFallbackBufferSize);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr) {
    return {};
  }
  return found->pw_name;
}

}  // namespace account
