// The few system services tests need that differ between Linux and Windows.
#pragma once

#include <string>

namespace zvp::testing {

// A new, empty folder under the system's temporary folder; its path.
std::string MakeTempDir(const std::string& prefix);

// Sets an environment variable for this process.
void SetEnv(const char* name, const std::string& value);

}  // namespace zvp::testing
