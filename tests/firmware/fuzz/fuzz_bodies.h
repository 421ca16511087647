// One run of each fuzz target on one input. Shared by the libFuzzer programs
// and by the regression test that replays the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace firmware_fuzz {

// Parses the bytes as a DAT file, then checks its EMF set in an empty directory.
void ParseOnce(const uint8_t* data, size_t size);

// Checks the bytes as an EMF file, then reads them record by record as the
// transfer does, into a buffer of exactly the transfer buffer's size.
void ReadEmfOnce(const uint8_t* data, size_t size);

}  // namespace firmware_fuzz
