/*
 * Reads a regular file through a 64 KiB buffer that covers part of the file. ReadByte and Read
 * take bytes from the buffer and refill it at the current position whenever that position falls
 * outside it. ReadAt goes to the file at any offset and does not move the position. Rewind only
 * resets the position, and the next read refills the buffer if needed.
 */
#include "binary_reader.h"

#include <algorithm>
#include <cstring>

#include "binary_reader_io.h"

namespace firmware {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

std::unique_ptr<BinaryReader> BinaryReader::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return nullptr;
  return std::unique_ptr<BinaryReader>(new BinaryReader(fd, size));
}

BinaryReader::BinaryReader(int fd, uint64_t size) : fd_(fd), size_(size), buffer_(kBufferSize) {}

BinaryReader::~BinaryReader() { CloseFile(fd_); }

size_t BinaryReader::ReadAt(uint64_t offset, uint8_t* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    const long n = ReadFileAt(fd_, dest + done, count - done, offset + done);
    if (n <= 0) break;  // end of file, or a read error, which ends the file here
    done += static_cast<size_t>(n);
  }
  return done;
}

bool BinaryReader::Refill() {
  bufferOffset_ = position_;
  // At or past the size recorded at open, the buffer is emptied without a system call, so every
  // read there returns nothing.
  bufferFill_ = position_ >= size_ ? 0 : ReadAt(position_, buffer_.data(), kBufferSize);
  return bufferFill_ > 0;
}

int BinaryReader::ReadByte() {
  // After Rewind the position can lie before bufferOffset_, which is why both bounds are tested.
  if (position_ < bufferOffset_ || position_ >= bufferOffset_ + bufferFill_) {
    if (!Refill()) return -1;
  }
  return buffer_[static_cast<size_t>(position_++ - bufferOffset_)];
}

size_t BinaryReader::Read(uint8_t* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (position_ >= bufferOffset_ && position_ < bufferOffset_ + bufferFill_) {
      const size_t at = static_cast<size_t>(position_ - bufferOffset_);
      const size_t n = std::min(count - done, bufferFill_ - at);
      std::memcpy(dest + done, buffer_.data() + at, n);
      position_ += n;
      done += n;
    } else if (count - done >= kBufferSize) {
      // Larger than the buffer: straight into the caller's memory.
      const size_t n = ReadAt(position_, dest + done, count - done);
      position_ += n;
      done += n;
      // A short direct read means the end of the file or an error, so the loop stops. The buffer
      // is left unchanged, and the next read at the new position refills it.
      break;
    } else if (!Refill()) {
      break;
    }
  }
  return done;
}

void BinaryReader::Rewind() { position_ = 0; }

}  // namespace firmware
