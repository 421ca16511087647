// Layout of an EMF image file: a plain sequence of records, each
//   offset 0: record type (1 byte)
//   offset 1: content length L (2 bytes, unsigned, little-endian)
//   offset 3: L content bytes, the last of which is the record's checksum byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace firmware {

inline constexpr size_t kRecordTypeOffset = 0;
inline constexpr size_t kRecordLengthOffset = 1;
inline constexpr size_t kRecordContentOffset = 3;
inline constexpr size_t kRecordHeaderSize = 3;

// The first record of every file.
inline constexpr uint8_t kIdRecordType = 0x88;
// The last record read from a file.
inline constexpr uint8_t kEndRecordType = 0x8A;

// Identification record content: two bytes not interpreted here, the
// identification text, the checksum byte.
inline constexpr size_t kIdPrefixSize = 2;
inline constexpr size_t kIdTextBufferSize = 64;  // IdText, NUL included
inline constexpr uint32_t kMinIdContentLength = kIdPrefixSize + 1;  // no text at all
inline constexpr uint32_t kMaxIdContentLength = kIdPrefixSize + (kIdTextBufferSize - 1) + 1;

// The transfer buffer that receives one whole record at a time. A record
// whose whole size exceeds it is a corrupted file.
inline constexpr size_t kTransferBufferSize = 32000;
inline constexpr uint32_t kMaxRecordContentLength = kTransferBufferSize - kRecordHeaderSize;

}  // namespace firmware
