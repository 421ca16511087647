#include "image_check.h"

#include <algorithm>
#include <vector>

#include "fault_guard.h"
#include "text_rules.h"

namespace firmware {
namespace {

// Large enough that small records cost few reads; a record larger than what
// is left of a chunk is skipped by starting the next read at its end.
constexpr size_t kReadChunk = 256 * 1024;

bool IdMatches(const char* idText, const std::string* buildId) {
  return buildId == nullptr || EqualsIgnoreCase(idText, *buildId);
}

struct MappedScan {
  const MappedFile& map;
  const std::string* buildId;
  char (&idText)[kIdTextBufferSize];
  ImageCheck& check;
};

// Runs under the SIGBUS guard: plain reads of the mapping, nothing to release.
void ScanMapped(void* context) {
  MappedScan& s = *static_cast<MappedScan*>(context);
  ScanIdRecord(s.check.scan, s.map.Data(), s.map.Size(), s.map.Size(), s.idText);
  if (s.check.scan.fault != RecordFault::kNone) return;
  s.check.idMatches = IdMatches(s.idText, s.buildId);
  if (!s.check.idMatches) return;
  ScanChunk(s.check.scan, s.map.Data(), 0, s.map.Size(), s.map.Size());
}

// A read that brings fewer bytes than the file had when it was opened.
void CutShort(ImageCheck& check, uint64_t offset) {
  check.scan.fault = RecordFault::kVanished;
  check.scan.offset = offset;
  check.scan.done = true;
}

}  // namespace

ImageCheck CheckMapped(const MappedFile& map, const std::string* buildId, char (&idText)[kIdTextBufferSize]) {
  ImageCheck check;
  MappedScan scan{map, buildId, idText, check};
  if (!RunGuarded(map.Data(), map.Size(), ScanMapped, &scan)) {
    check.scan.fault = RecordFault::kVanished;
    check.scan.done = true;
  }
  return check;
}

ImageCheck CheckByReading(BinaryReader& image, const std::string* buildId, char (&idText)[kIdTextBufferSize]) {
  ImageCheck check;
  const uint64_t size = image.Size();
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(size, kReadChunk)));
  size_t got = image.ReadAt(0, chunk.data(), chunk.size());
  if (got < chunk.size()) {
    CutShort(check, got);
    return check;
  }
  ScanIdRecord(check.scan, chunk.data(), got, size, idText);
  if (check.scan.fault != RecordFault::kNone) return check;
  check.idMatches = IdMatches(idText, buildId);
  if (!check.idMatches) return check;

  uint64_t chunkOffset = 0;
  for (;;) {
    ScanChunk(check.scan, chunk.data(), chunkOffset, got, size);
    if (check.scan.done) return check;
    chunkOffset = check.scan.offset;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - chunkOffset, chunk.size()));
    got = image.ReadAt(chunkOffset, chunk.data(), want);
    if (got < want) {
      CutShort(check, chunkOffset + got);
      return check;
    }
  }
}

ImageCheck CheckImage(BinaryReader& image, const std::string* buildId, char (&idText)[kIdTextBufferSize]) {
  if (std::unique_ptr<MappedFile> map = MappedFile::Map(image.Descriptor(), image.Size())) {
    return CheckMapped(*map, buildId, idText);
  }
  return CheckByReading(image, buildId, idText);
}

}  // namespace firmware
