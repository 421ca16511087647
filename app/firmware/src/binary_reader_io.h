// The system calls under BinaryReader: one file per system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace firmware {

// Opens a regular file for reading; its descriptor and *size, or -1 when it
// cannot be opened or is not a regular file (a FIFO or a device could block
// or never end).
int OpenRegularFile(const std::string& path, uint64_t* size);
void CloseFile(int fd);
// One read of up to count bytes at offset: the number read, 0 at the end of
// the file, -1 on error.
long ReadFileAt(int fd, uint8_t* dest, size_t count, uint64_t offset);

}  // namespace firmware
