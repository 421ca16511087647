// One EMF image of a firmware release: checks the file against the release's
// build identification, counts and measures it, and hands its records to the
// transfer one at a time. The file is open only while it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "firmware/emf_format.h"

namespace firmware {

class BinaryReader;

class EmfFile {
 public:
  explicit EmfFile(std::string fileName);
  ~EmfFile();
  EmfFile(const EmfFile&) = delete;
  EmfFile& operator=(const EmfFile&) = delete;

  // 0 usable; -1 missing, unreadable or malformed; -2 identification text
  // differs from buildId (letter case ignored). Every record is looked at
  // before the file passes: the identification record first and only there,
  // each record whole inside the file and within the transfer buffer, an end
  // record to finish. `detail`, when given, gets one line that names the
  // file and, for a malformed one, the record ("" when usable). Always
  // leaves the file closed.
  int32_t Check(const std::string& directory, const std::string& buildId, std::string* detail = nullptr);

  // Opens FullPath for reading (regular files only).
  bool OpenImage();
  void CloseImage();

  // Reads the identification record at the current position into `buffer`
  // (may be null; otherwise at least kMaxIdContentLength + 3 bytes) and fills
  // IdText. `size` = whole record size. 0 or -1.
  int32_t ReadIdRecord(uint8_t* buffer, uint16_t& size);

  // Reads the next record into `buffer` (kTransferBufferSize bytes). `size` =
  // whole record size; `last` = it is the end record. 0 or -1; -1 also for a
  // record cut short and for a second identification record.
  int32_t ReadRecord(uint8_t* buffer, uint16_t& size, bool& last);

  // Sets RecordCount by walking the record headers up to the end record,
  // under the same rules as Check; leaves the position at the start. 0 or -1.
  int32_t CountRecords();

  // The 16-bit little-endian value of the next two bytes, copied to
  // buffer[position] and buffer[position + 1] (position advanced by two) when
  // a buffer is given; -1 when the file ends before both bytes are read.
  int32_t ReadWord(uint8_t* buffer, size_t& position);

  int32_t RecordCount = 0;
  uint32_t FileLength = 0;
  char IdText[kIdTextBufferSize] = {};
  const std::string FileName;
  std::string FullPath;
  bool IsUsable = false;

 private:
  // Reads `count` bytes one at a time, copying them to the buffer when one
  // is given; false at the end of the file.
  bool ReadBytes(uint8_t* buffer, size_t& position, size_t count, char* alsoTo);

  std::unique_ptr<BinaryReader> image_;
};

}  // namespace firmware
