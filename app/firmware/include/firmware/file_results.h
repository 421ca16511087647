// Result codes of the firmware-file operations.
#pragma once

#include <cstdint>

namespace firmware {

inline constexpr int32_t kFileOk = 0;
// Missing, unreadable or malformed file (or, for Parse, an invalid DAT file).
inline constexpr int32_t kFileFailed = -1;
// An EMF file's identification text differs from the descriptor's BuildID.
inline constexpr int32_t kFileMismatch = -2;

}  // namespace firmware
