// Buffered reading of one regular file, with cheap forward seeks: a seek that
// lands inside the buffer costs nothing, and after a long seek only a small
// window is read, so walking record headers does not read the contents.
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
  // The next `count` bytes (at most 4 KiB) in place, without moving the
  // position; null when the file ends first.
  const uint8_t* Peek(size_t count);
  // Moves the position forward; past the end is allowed (reads then end).
  void SkipForward(uint64_t count);
  void Rewind();
  uint64_t Size() const { return size_; }

 private:
  BinaryReader(int fd, uint64_t size);
  bool Refill();
  size_t ReadAt(uint64_t offset, uint8_t* dest, size_t count);

  int fd_;
  uint64_t size_;
  uint64_t position_ = 0;
  uint64_t bufferOffset_ = 0;  // file offset of buffer_[0]
  size_t bufferFill_ = 0;
  bool afterLongSkip_ = false;
  std::vector<uint8_t> buffer_;
};

}  // namespace firmware
