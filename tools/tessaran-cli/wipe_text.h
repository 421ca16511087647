// Passwords in memory are overwritten before their memory is given back.
#pragma once

#include <string>

namespace cli {

// Overwrites the characters of `text` with zeros in a way the compiler
// keeps; the size stays.
void WipeText(std::string& text);

}  // namespace cli
