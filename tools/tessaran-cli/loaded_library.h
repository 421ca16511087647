// Where the running zvp library was loaded from.
#pragma once

#include <string>

namespace cli {

// The file of the loaded zvp library, links resolved; empty if the system
// cannot say.
std::string LoadedZvpFile();

}  // namespace cli
