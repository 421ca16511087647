/*
 * Maps a whole open file read-only and shared, and unmaps it on destruction; an empty file or a
 * size beyond size_t gets no mapping, as mmap refuses a zero length.
 */
#include "mapped_file.h"

#include <sys/mman.h>

#include <limits>

namespace firmware {

std::unique_ptr<MappedFile> MappedFile::Map(int fd, uint64_t size) {
  if (size == 0 || size > std::numeric_limits<size_t>::max()) return nullptr;
  void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const uint8_t*>(data), static_cast<size_t>(size)));
}

MappedFile::~MappedFile() { ::munmap(const_cast<uint8_t*>(data_), size_); }

}  // namespace firmware
