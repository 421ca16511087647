#include "firmware/emf_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "binary_reader.h"
#include "firmware/file_results.h"
#include "firmware/firmware_paths.h"
#include "text_rules.h"

namespace firmware {

EmfFile::EmfFile(std::string fileName) : FileName(std::move(fileName)) {}

EmfFile::~EmfFile() = default;

bool EmfFile::OpenImage() {
  image_ = BinaryReader::Open(FullPath);
  return image_ != nullptr;
}

void EmfFile::CloseImage() { image_.reset(); }

int32_t EmfFile::ReadWord(uint8_t* buffer, size_t& position) {
  if (!image_) return kFileFailed;
  int low = image_->ReadByte();
  int high = image_->ReadByte();
  if (low < 0 || high < 0) return kFileFailed;
  if (buffer != nullptr) {
    buffer[position] = static_cast<uint8_t>(low);
    buffer[position + 1] = static_cast<uint8_t>(high);
    position += 2;
  }
  return low + 256 * high;
}

bool EmfFile::ReadBytes(uint8_t* buffer, size_t& position, size_t count, char* alsoTo) {
  for (size_t i = 0; i < count; ++i) {
    int c = image_->ReadByte();
    if (c < 0) return false;
    if (buffer != nullptr) buffer[position++] = static_cast<uint8_t>(c);
    if (alsoTo != nullptr) alsoTo[i] = static_cast<char>(c);
  }
  return true;
}

int32_t EmfFile::ReadIdRecord(uint8_t* buffer, uint16_t& size) {
  size = 0;
  size_t position = 0;
  if (!image_) return kFileFailed;

  int type = image_->ReadByte();
  if (type < 0) return kFileFailed;
  if (buffer != nullptr) buffer[position++] = static_cast<uint8_t>(type);
  if (type != kIdRecordType) return kFileFailed;

  int32_t length = ReadWord(buffer, position);
  if (length < 0) return kFileFailed;
  // The text must fit IdText with its terminator, and there must be room
  // for the checksum byte: anything else is a malformed record.
  if (static_cast<uint32_t>(length) < kMinIdContentLength ||
      static_cast<uint32_t>(length) > kMaxIdContentLength) {
    return kFileFailed;
  }
  if (!ReadBytes(buffer, position, kIdPrefixSize, nullptr)) return kFileFailed;
  // Text and checksum byte; the terminator then replaces the checksum byte.
  if (!ReadBytes(buffer, position, static_cast<size_t>(length) - kIdPrefixSize, IdText)) {
    return kFileFailed;
  }
  IdText[length - kIdPrefixSize - 1] = '\0';
  size = static_cast<uint16_t>(length + kRecordHeaderSize);
  return kFileOk;
}

int32_t EmfFile::ReadRecord(uint8_t* buffer, uint16_t& size, bool& last) {
  size = 0;
  last = false;
  size_t position = 0;
  if (!image_ || buffer == nullptr) return kFileFailed;

  int type = image_->ReadByte();
  if (type < 0) return kFileFailed;
  buffer[position++] = static_cast<uint8_t>(type);
  last = type == kEndRecordType;

  int32_t length = ReadWord(buffer, position);
  if (length < 0) return kFileFailed;
  // A record larger than the transfer buffer is a corrupted file.
  if (static_cast<uint32_t>(length) > kMaxRecordContentLength) return kFileFailed;
  // A record cut short by the end of the file would go out with stale bytes
  // in its tail: it fails like a record with no content at all.
  const size_t got = image_->Read(buffer + kRecordContentOffset, static_cast<size_t>(length));
  if (got == 0 || got < static_cast<size_t>(length)) return kFileFailed;
  size = static_cast<uint16_t>(length + kRecordHeaderSize);
  return kFileOk;
}

int32_t EmfFile::CountRecords() {
  if (!image_) return kFileFailed;
  image_->Rewind();
  RecordCount = 0;
  for (;;) {
    // The whole header in place: the type byte, then the length; null when
    // the file ends before it is complete.
    const uint8_t* header = image_->Peek(kRecordHeaderSize);
    if (header == nullptr) return kFileFailed;
    const int type = header[kRecordTypeOffset];
    const int32_t length =
        header[kRecordLengthOffset] + 256 * header[kRecordLengthOffset + 1];
    // Found here rather than during the transfer, before the target is
    // erased: a record the transfer buffer cannot hold, or one without even
    // its checksum byte, which the transfer could not read.
    if (length == 0 || static_cast<uint32_t>(length) > kMaxRecordContentLength) return kFileFailed;
    if (RecordCount == std::numeric_limits<int32_t>::max()) return kFileFailed;
    image_->SkipForward(kRecordHeaderSize + static_cast<uint64_t>(length));
    ++RecordCount;
    if (type == kEndRecordType) {
      image_->Rewind();
      return kFileOk;
    }
  }
}

int32_t EmfFile::Check(const std::string& directory, const std::string& buildId) {
  IsUsable = false;
  FullPath.clear();
  if (directory.empty()) return kFileFailed;
  FullPath = ResolveNameCase(JoinPath(directory, FileName));
  if (!OpenImage()) return kFileFailed;

  uint16_t size = 0;
  if (ReadIdRecord(nullptr, size) != kFileOk) {
    CloseImage();
    return kFileFailed;
  }
  if (!EqualsIgnoreCase(IdText, buildId)) {
    CloseImage();
    return kFileMismatch;
  }
  if (CountRecords() != kFileOk) {
    CloseImage();
    return kFileFailed;
  }
  uint64_t length = image_->Size();
  FileLength = static_cast<uint32_t>(std::min<uint64_t>(length, std::numeric_limits<uint32_t>::max()));
  CloseImage();
  IsUsable = true;
  return kFileOk;
}

}  // namespace firmware
