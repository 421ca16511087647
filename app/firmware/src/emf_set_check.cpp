// The check of a descriptor's whole EMF set against one directory.
#include <limits>
#include <string>

#include "firmware/file_results.h"
#include "firmware/firmware_descriptor.h"

namespace firmware {
namespace {

// The totals are 32-bit; a set too large for them stops at the limit
// instead of overflowing.
int32_t AddClamped(int32_t total, uint64_t amount) {
  uint64_t sum = static_cast<uint64_t>(total) + amount;
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(sum > kMax ? kMax : sum);
}

}  // namespace

int32_t FirmwareDescriptor::CheckEmfFiles(const std::string& directory, std::string* detail) {
  if (detail != nullptr) detail->clear();
  EMFDir = directory;
  EmfsValid = IsValid;
  TotalRecords = 0;
  TotalBytes = 0;
  if (!IsValid) return kFileOk;

  for (int32_t index = 0; index < NumEmfs; ++index) {
    EmfFile* emf = EmfAt(index);
    // An index without an EMF line names no file: a missing file.
    int32_t result = kFileFailed;
    if (emf != nullptr) {
      result = emf->Check(EMFDir, BuildID, detail);
    } else if (detail != nullptr) {
      *detail = "EMF" + std::to_string(index + 1) + ": not named in the DAT file";
    }
    if (result != kFileOk) {
      TotalRecords = 0;
      TotalBytes = 0;
      EmfsValid = false;
      return result;
    }
    TotalRecords = AddClamped(TotalRecords, static_cast<uint64_t>(emf->RecordCount));
    TotalBytes = AddClamped(TotalBytes, emf->FileLength);
  }
  return kFileOk;
}

}  // namespace firmware
