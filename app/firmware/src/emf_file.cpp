#include "firmware/emf_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "binary_reader.h"
#include "image_check.h"
#include "record_scan.h"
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
  if (!IsIdContentLength(static_cast<uint32_t>(length))) return kFileFailed;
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
  // A second identification record would erase the target again.
  if (type == kIdRecordType) return kFileFailed;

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
  char idText[kIdTextBufferSize] = {};
  const ImageCheck check = CheckByReading(*image_, nullptr, idText);
  if (check.scan.fault != RecordFault::kNone) return kFileFailed;
  RecordCount = RecordsScanned(check.scan);
  return kFileOk;
}

int32_t EmfFile::Check(const std::string& directory, const std::string& buildId, std::string* detail) {
  IsUsable = false;
  FullPath.clear();
  auto refuse = [&](int32_t result, std::string why) {
    CloseImage();
    if (detail != nullptr) *detail = std::move(why);
    return result;
  };
  if (directory.empty()) return refuse(kFileFailed, FileName + ": no directory to look in");
  FullPath = ResolveNameCase(JoinPath(directory, FileName));
  if (!OpenImage()) {
    const std::string why = WhyNotReadable(FullPath);
    return refuse(kFileFailed, FullPath + ": " + (why.empty() ? "cannot be read" : why));
  }

  // One pass over the whole file: the identification record, its text, then
  // every other record header.
  const uint64_t size = image_->Size();
  const ImageCheck check = CheckImage(*image_, &buildId, IdText);
  if (check.scan.fault != RecordFault::kNone) {
    return refuse(kFileFailed, DescribeFault(FullPath, check.scan, size));
  }
  if (!check.idMatches) {
    return refuse(kFileMismatch, FullPath + ": identification text \"" + IdText +
                                     "\" differs from the build identification \"" + buildId + "\"");
  }
  RecordCount = RecordsScanned(check.scan);
  FileLength = static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  CloseImage();
  IsUsable = true;
  if (detail != nullptr) detail->clear();
  return kFileOk;
}

}  // namespace firmware
