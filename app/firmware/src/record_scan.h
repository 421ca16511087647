// The structural rules of an EMF file, checked in one pass over its record
// headers before anything is sent to a target: the identification record
// first and only there, every record with content that fits the transfer
// buffer and lies wholly inside the file, an end record to finish. The
// record checksum byte is the target's business and is not looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/emf_format.h"

namespace firmware {

enum class RecordFault : uint8_t {
  kNone,
  kNotIdentification,  // record 1 is not an identification record
  kIdLength,           // record 1 has no room for its text, or too much
  kIdAgain,            // an identification record after record 1
  kNoContent,          // length 0: not even the checksum byte
  kTooLarge,           // larger than the transfer buffer
  kRunsPastEnd,        // the record's length reaches past the end of the file
  kHeaderCutShort,     // the file ends inside a record header
  kNoEndRecord,        // the file ends after a whole record, without an end record
  kTooMany,            // more records than a 32-bit count holds
  kVanished,           // the file was cut short, or failed to read, while being checked
};

// Whole-record content lengths the transfer can carry.
inline bool IsIdContentLength(uint32_t length) {
  return length >= kMinIdContentLength && length <= kMaxIdContentLength;
}
inline bool IsRecordContentLength(uint32_t length) {
  return length >= 1 && length <= kMaxRecordContentLength;
}

// Where a scan stands: the next record to look at, or the faulty one.
struct RecordScan {
  uint64_t offset = 0;  // file offset of the record
  int32_t number = 1;   // its number, from 1
  RecordFault fault = RecordFault::kNone;
  uint8_t type = 0;     // header of the faulty record, when it has one
  uint32_t length = 0;
  bool done = false;    // the end record was passed, or a fault was found
};

// Checks record 1, the identification record, whose first `available` bytes
// (as many as the file has, up to its whole size) are at `head`. On success
// the scan stands at record 2 and `idText` holds the text, NUL-terminated.
void ScanIdRecord(RecordScan& scan, const uint8_t* head, size_t available, uint64_t fileSize,
                  char (&idText)[kIdTextBufferSize]);

// Walks the headers that lie wholly inside `chunk`, which holds the file's
// bytes from `chunkOffset` on (`chunkSize` of them), from record `scan.number`
// at `scan.offset` (inside the chunk). Stops at the end record, at a fault,
// or at a header the chunk does not hold whole; then, if the file has more,
// the caller goes on with a chunk that starts at `scan.offset`.
void ScanChunk(RecordScan& scan, const uint8_t* chunk, uint64_t chunkOffset, size_t chunkSize,
               uint64_t fileSize);

// Records counted once the scan has passed the end record.
inline int32_t RecordsScanned(const RecordScan& scan) { return scan.number - 1; }

// One line naming the record and what is wrong with it, for the file `path`.
std::string DescribeFault(const std::string& path, const RecordScan& scan, uint64_t fileSize);

}  // namespace firmware
