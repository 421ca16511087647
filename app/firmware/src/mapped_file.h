// A read-only mapping of a whole open file, so that a check can look at its
// bytes where they lie instead of copying them out first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace firmware {

class MappedFile {
 public:
  // Maps `size` bytes of the open file `fd`; null for an empty file or when
  // the file cannot be mapped. The mapping outlives nothing: `fd` may be
  // closed while it stays valid.
  static std::unique_ptr<MappedFile> Map(int fd, uint64_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Touching a page beyond the file's end, should it be cut short while
  // mapped, raises SIGBUS: read only inside RunGuarded (fault_guard.h).
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  MappedFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

}  // namespace firmware
