// The checksum byte of an EMF record.
//
// An EMF record is: record type (1 byte), content length L (2 bytes,
// little-endian), then L content bytes whose last byte is the checksum byte.
// The checksum byte is chosen so that the 8-bit sum of every byte of the
// record -- the type, both length bytes and all content bytes, the checksum
// byte included -- is 0 modulo 256.
//
// The release generator writes records by this rule and the stand-in target
// checks them by it. The updater itself never computes or tests it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tools {

// Sum of the bytes modulo 256.
inline uint8_t RecordByteSum(const uint8_t* bytes, size_t size) {
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

// The checksum byte to append to a record whose other bytes (type, length,
// content without its last byte) are the `size` bytes at `recordWithoutChecksum`.
inline uint8_t RecordChecksumFor(const uint8_t* recordWithoutChecksum, size_t size) {
  return static_cast<uint8_t>(0u - RecordByteSum(recordWithoutChecksum, size));
}

// True when the whole record (checksum byte included) sums to 0 modulo 256.
// A record shorter than its header plus one content byte has no checksum byte.
inline bool RecordChecksumIsValid(const uint8_t* record, size_t size) {
  constexpr size_t kHeaderSize = 3;
  if (record == nullptr || size < kHeaderSize + 1) return false;
  return RecordByteSum(record, size) == 0;
}

}  // namespace tools
