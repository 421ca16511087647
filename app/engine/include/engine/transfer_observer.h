// Sees the firmware images as the transfer reads them, record by record, so
// that a caller can state exactly which bytes went to the target (a file may
// change on disk between the release check and the transfer).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  // The transfer opened EMF file `fileIndex` (the descriptor's index) and
  // starts reading it from its first byte.
  virtual void FileOpened(int32_t fileIndex) = 0;
  // One whole record of that file as read for sending (header included), in
  // file order. Identification and end records that are read but not sent
  // are reported as well: together the records are the file's bytes up to
  // and including its end record.
  virtual void RecordRead(int32_t fileIndex, const uint8_t* bytes, std::size_t size) = 0;
  // The file's end record has been read.
  virtual void FileEnded(int32_t fileIndex) = 0;
};

}  // namespace engine
