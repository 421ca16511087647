// The parsed DAT descriptor of a firmware release, with its EMF set and the
// totals of the last EMF check.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "firmware/emf_file.h"

namespace firmware {

// The descriptor's fields with their reset values, written once: Reset
// assigns a fresh set.
struct DescriptorFields {
  bool IsValid = false;
  bool EmfsValid = false;
  bool NewlyLoaded = true;
  // Indexed from 0; kept sparse so that an entry number far beyond the
  // entries actually present costs nothing.
  std::map<int32_t, std::unique_ptr<EmfFile>> EmfFiles;
  std::string DATPath;
  std::string EMFDir;
  std::string BuildID;
  std::string Target;
  int32_t NumEmfs = 0;
  bool CanChangeBaud = false;
  bool ClearUserLogic = false;
  bool IndirectUpgrade = false;
  bool UseRetControlInfo = true;
  std::string CompletionMsg;
  int32_t MaxRacks = 8;
  int32_t MaxSlots = 10;
  bool ConnectBaudFixed = false;
  int32_t ConnectBaud = 19200;
  int32_t MaxBaud = 19200;
  int32_t TotalRecords = 0;
  int32_t TotalBytes = 0;
  int32_t CksumVerTimeout = 60;
  int32_t FlashEraseTimeout = 60;
  int32_t EZOMFTimeout = 15;
  bool SkipPreparation = false;
};

class FirmwareDescriptor : public DescriptorFields {
 public:
  FirmwareDescriptor() = default;
  FirmwareDescriptor(const FirmwareDescriptor&) = delete;
  FirmwareDescriptor& operator=(const FirmwareDescriptor&) = delete;

  // Gives every field its reset value and destroys every EmfFile.
  void Reset();

  // Resets, then reads the DAT file at `path`. 0 (IsValid set, DATPath =
  // path) or -1.
  int32_t Parse(const std::string& path);

  // Checks every EMF entry in `directory`. 0 when all are usable or the
  // descriptor is not valid; else the first failing entry's result (-1, -2).
  // `detail`, when given, gets one line naming the failing file and what is
  // wrong with it, for showing beside the standard text ("" on success).
  int32_t CheckEmfFiles(const std::string& directory, std::string* detail = nullptr);

  // EMF entry at `index` (EMF number - 1), or null when there is none.
  EmfFile* EmfAt(int32_t index) const;
};

}  // namespace firmware
