#include <windows.h>

#include "account/user_name.h"

namespace account {

std::string CurrentUserName() {
  // The longest user name Windows allows, and its terminator.
  constexpr DWORD kUserNameCapacity = 257;
  char name[kUserNameCapacity];
  DWORD length = kUserNameCapacity;
  if (!::GetUserNameA(name, &length) || length == 0) return {};
  return std::string(name, length - 1);  // the count includes the terminator
}

}  // namespace account
