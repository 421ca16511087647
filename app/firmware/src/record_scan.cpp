#include "record_scan.h"

#include <bit>
#include <cstring>
#include <limits>

#include "firmware/hex_text.h"

namespace firmware {
namespace {

// Far enough ahead to hide the memory latency of the pages to come, which the
// processor's own prefetcher does not cross into. A prefetch never faults, so
// reaching past the end of the data is harmless.
constexpr uintptr_t kPrefetchDistance = 8192;

void Prefetch(const uint8_t* at) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + kPrefetchDistance));
}

uint32_t LittleEndian(uint16_t stored) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap16(stored);
  return stored;
}

uint32_t LengthAt(const uint8_t* header) {
  return header[kRecordLengthOffset] | (uint32_t{header[kRecordLengthOffset + 1]} << 8);
}

void Fail(RecordScan& scan, RecordFault fault, uint64_t offset, uint8_t type, uint32_t length) {
  scan.fault = fault;
  scan.offset = offset;
  scan.type = type;
  scan.length = length;
  scan.done = true;
}

// Which rule the record at `offset` breaks; called once the fast test has
// found that it breaks one.
RecordFault Classify(uint8_t type, uint32_t length, uint64_t offset, uint64_t fileSize, int32_t number) {
  if (type == kIdRecordType) return RecordFault::kIdAgain;
  if (length == 0) return RecordFault::kNoContent;
  if (length > kMaxRecordContentLength) return RecordFault::kTooLarge;
  if (offset + kRecordHeaderSize + length > fileSize) return RecordFault::kRunsPastEnd;
  if (number == std::numeric_limits<int32_t>::max()) return RecordFault::kTooMany;
  return RecordFault::kNone;
}

}  // namespace

void ScanIdRecord(RecordScan& scan, const uint8_t* head, size_t available, uint64_t fileSize,
                  char (&idText)[kIdTextBufferSize]) {
  scan = RecordScan{};
  if (available < kRecordHeaderSize) {
    Fail(scan, RecordFault::kHeaderCutShort, 0, 0, 0);
    return;
  }
  const uint8_t type = head[kRecordTypeOffset];
  const uint32_t length = LengthAt(head);
  if (type != kIdRecordType) return Fail(scan, RecordFault::kNotIdentification, 0, type, length);
  if (!IsIdContentLength(length)) return Fail(scan, RecordFault::kIdLength, 0, type, length);
  const size_t whole = kRecordHeaderSize + length;
  if (whole > fileSize || whole > available) return Fail(scan, RecordFault::kRunsPastEnd, 0, type, length);
  // Text and checksum byte; the terminator then replaces the checksum byte.
  const uint8_t* text = head + kRecordContentOffset + kIdPrefixSize;
  for (size_t i = 0; i < length - kIdPrefixSize; ++i) idText[i] = static_cast<char>(text[i]);
  idText[length - kIdPrefixSize - 1] = '\0';
  scan.offset = whole;
  scan.number = 2;
}

void ScanChunk(RecordScan& scan, const uint8_t* chunk, uint64_t chunkOffset, size_t chunkSize,
               uint64_t fileSize) {
  // The walk is one chain of dependent loads, so it is kept short: the
  // position is the address of the next length field, held as an integer
  // (it may point past the chunk when the next header lies beyond it), and
  // each step is one load and one address computation.
  constexpr uintptr_t kToLength = kRecordLengthOffset;
  const uintptr_t base = reinterpret_cast<uintptr_t>(chunk);
  const uintptr_t fileEnd = base + static_cast<uintptr_t>(fileSize - chunkOffset);
  uintptr_t at = base + static_cast<uintptr_t>(scan.offset - chunkOffset) + kToLength;
  int32_t number = scan.number;
  constexpr int32_t kLastNumber = std::numeric_limits<int32_t>::max();
  bool ended = false;

  if (chunkSize >= kRecordHeaderSize) {
    const uintptr_t lastLength = base + chunkSize - kRecordHeaderSize + kToLength;
    while (at <= lastLength) {
      const uint8_t* field = reinterpret_cast<const uint8_t*>(at);
      Prefetch(field);
      // The type byte lies before the length field: reached by integer
      // arithmetic, as an unsigned index below zero would wrap the pointer.
      const uint8_t type = *reinterpret_cast<const uint8_t*>(at - kToLength + kRecordTypeOffset);
      uint16_t stored;
      std::memcpy(&stored, field, sizeof stored);
      const uint32_t length = LittleEndian(stored);
      const uintptr_t next = at + length + kRecordHeaderSize;
      // One test for every rule: an identification record out of place, no
      // content, too large, past the end of the file, one record too many.
      if (__builtin_expect((type == kIdRecordType) | (length - 1 >= kMaxRecordContentLength) |
                               (next - kToLength > fileEnd) | (number == kLastNumber),
                           0)) {
        const uint64_t offset = chunkOffset + (at - kToLength - base);
        scan.number = number;
        return Fail(scan, Classify(type, length, offset, fileSize, number), offset, type, length);
      }
      ++number;
      at = next;
      if (type == kEndRecordType) {
        ended = true;
        break;
      }
    }
  }
  scan.offset = chunkOffset + (at - kToLength - base);
  scan.number = number;
  if (ended) {
    scan.done = true;
  } else if (scan.offset == fileSize) {
    Fail(scan, RecordFault::kNoEndRecord, scan.offset, 0, 0);
  } else if (fileSize - scan.offset < kRecordHeaderSize) {
    Fail(scan, RecordFault::kHeaderCutShort, scan.offset, 0, 0);
  }
}

std::string DescribeFault(const std::string& path, const RecordScan& scan, uint64_t fileSize) {
  const std::string record = "record " + std::to_string(scan.number);
  const std::string header = " (type " + HexByte(scan.type) + ", length " + std::to_string(scan.length) +
                             ", at byte " + std::to_string(scan.offset) + ")";
  std::string what;
  switch (scan.fault) {
    case RecordFault::kNone:
      return {};
    case RecordFault::kNotIdentification:
      what = record + " is not an identification record" + header;
      break;
    case RecordFault::kIdLength:
      what = record + ", the identification record, has a length outside " +
             std::to_string(kMinIdContentLength) + " to " + std::to_string(kMaxIdContentLength) + header;
      break;
    case RecordFault::kIdAgain:
      what = record + " is a second identification record" + header;
      break;
    case RecordFault::kNoContent:
      what = record + " has no content, not even its checksum byte" + header;
      break;
    case RecordFault::kTooLarge:
      what = record + " is larger than the " + std::to_string(kTransferBufferSize) +
             "-byte transfer buffer" + header;
      break;
    case RecordFault::kRunsPastEnd:
      what = record + " runs past the end of the file" + header + ", which has " +
             std::to_string(fileSize) + " bytes";
      break;
    case RecordFault::kHeaderCutShort:
      what = fileSize == 0 ? "the file is empty" : "the file ends inside the header of " + record;
      break;
    case RecordFault::kNoEndRecord:
      what = "the file ends after record " + std::to_string(scan.number - 1) + " without an end record";
      break;
    case RecordFault::kTooMany:
      what = "more records than can be counted, at " + record;
      break;
    case RecordFault::kVanished:
      what = "the file was cut short, or could not be read, while it was being checked";
      break;
  }
  return path + ": " + what;
}

}  // namespace firmware
