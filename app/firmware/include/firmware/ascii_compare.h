// Names compared without regard to the case of ASCII letters, as the DAT
// file's keys, the profile's sections and keys and the target's type text
// are. Bytes at or above 0x80 compare as they are.
#pragma once

#include <string_view>

namespace firmware {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace firmware
