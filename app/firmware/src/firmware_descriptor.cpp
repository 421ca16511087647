#include "firmware/firmware_descriptor.h"

#include "binary_reader.h"
#include "dat_line_reader.h"
#include "dat_rules.h"
#include "firmware/file_results.h"

namespace firmware {
namespace {

constexpr int32_t kVersion1 = 1;
constexpr int32_t kVersion2 = 2;
// A descriptor needs a dozen lines or so. Lines are read in pieces of at most
// 127 characters, so this bounds the text read (about 512 KiB) and, in
// version 1 where each line from the sixth on is an EMF entry, the entries
// made; a longer file is not a descriptor and is refused.
constexpr int64_t kMaxDatLines = 4096;

}  // namespace

void FirmwareDescriptor::Reset() {
  static_cast<DescriptorFields&>(*this) = DescriptorFields{};
}

int32_t FirmwareDescriptor::Parse(const std::string& path) {
  Reset();
  std::unique_ptr<BinaryReader> file = BinaryReader::Open(path);
  if (!file) return kFileFailed;
  DatLineReader lines(*file);

  std::optional<std::string> first = lines.Next();
  if (!first) return kFileFailed;
  std::optional<int32_t> version = ReadVersionLine(*first);
  if (!version) return kFileFailed;
  // Other versions are not understood: their lines are ignored, NumEmfs
  // stays 0 and the file is rejected below.
  bool known = *version == kVersion1 || *version == kVersion2;

  int64_t lineNumber = 1;
  while (known) {
    std::optional<std::string> line = lines.Next();
    if (!line) break;
    if (++lineNumber > kMaxDatLines) return kFileFailed;
    if (*version == kVersion1) {
      ApplyVersion1Line(*this, lineNumber, *line);
    } else {
      ApplyVersion2Line(*this, *line);
    }
  }
  file.reset();

  // A negative count names no file at all: rejected like a count of zero.
  if (NumEmfs <= 0) return kFileFailed;
  DATPath = path;
  IsValid = true;
  return kFileOk;
}

EmfFile* FirmwareDescriptor::EmfAt(int32_t index) const {
  auto it = EmfFiles.find(index);
  return it == EmfFiles.end() ? nullptr : it->second.get();
}

}  // namespace firmware
