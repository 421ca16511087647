// The name of the user the program runs as.
#pragma once

#include <string>

namespace account {

// From the password database for the effective user ID (on Windows the
// logon name); empty when it cannot be obtained.
std::string CurrentUserName();

}  // namespace account
