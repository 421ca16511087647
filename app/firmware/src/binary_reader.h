// Buffered reading of one regular file: byte by byte and record by record
// through a buffer, or any piece at a given offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace firmware {

class BinaryReader {
 public:
  // Null when `path` cannot be opened or is not a regular file (a FIFO or a
  // device could block or never end).
  static std::unique_ptr<BinaryReader> Open(const std::string& path);
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  // The next byte, or -1 at the end of the file or on a read error.
  int ReadByte();
  // Reads up to `count` bytes; returns how many arrived (fewer at the end).
  size_t Read(uint8_t* dest, size_t count);
  void Rewind();
  uint64_t Size() const { return size_; }  // as it was when opened
  int Descriptor() const { return fd_; }
  // Reads up to `count` bytes at `offset`, leaving the position alone;
  // returns how many arrived (fewer at the end or on a read error).
  size_t ReadAt(uint64_t offset, uint8_t* dest, size_t count);

 private:
  BinaryReader(int fd, uint64_t size);
  bool Refill();

  int fd_;
  uint64_t size_;
  uint64_t position_ = 0;
  uint64_t bufferOffset_ = 0;  // file offset of buffer_[0]
  size_t bufferFill_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace firmware
