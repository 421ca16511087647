// Passwords live only in memory: they are overwritten before their memory
// is given back or reused.
#pragma once

#include <string>

namespace engine {

// Overwrites the whole buffer of `secret` with zeros, then empties it.
void WipeSecret(std::string& secret);

}  // namespace engine
