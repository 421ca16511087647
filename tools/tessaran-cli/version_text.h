// What `tessaran-cli --version` prints: the program's version and the libzvp
// it runs with.
#pragma once

#include <string>

namespace cli {

// "tessaran-cli 2.0.0.2\nlibzvp 2.0.0.2 (/usr/lib/.../libzvp.so.2.0.0.2)\n".
std::string VersionText();

// The version in a shared library's file name ("libzvp.so.2.0.0.2" ->
// "2.0.0.2"); empty when the name carries none beyond its SONAME's number.
std::string LibraryFileVersion(const std::string& fileName);

}  // namespace cli
