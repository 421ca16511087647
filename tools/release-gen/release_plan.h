// What the release generator writes: one DAT descriptor and EMF image files,
// optionally damaged in chosen ways for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace releasegen {

enum class EmfFault {
  None,
  WrongId,        // identification text differs from the build identification
  BadFirstType,   // the first record is not an identification record
  Truncated,      // the file ends inside a record's content
  NoEnd,          // no end record
  BadChecksum,    // one record's checksum byte is off by one
  Oversized,      // one record is larger than the transfer buffer holds
  Trailing,       // bytes follow the end record
  EndPastEof,     // the end record's length points past the end of the file
  SecondId,       // a copy of the identification record follows the middle data record
};

struct EmfImagePlan {
  std::string idText;
  uint16_t idPrefix = 0;            // the two uninterpreted identification bytes
  int32_t recordCount = 16;         // identification and end records included, at least 2
  std::vector<uint32_t> recordSizes{256};  // whole sizes of the other records, used in turn
  uint32_t seed = 1;
  EmfFault fault = EmfFault::None;
};

struct DatPlan {
  int version = 2;
  std::string target = "ZVPSIM";  // what zvp-sim reports unless told otherwise
  std::string buildId = "DEMO-1.00";
  std::vector<std::string> emfNames;
  std::vector<std::pair<std::string, std::string>> keys;  // written after the standard lines
  std::vector<std::string> extraLines;                    // written last, as they stand
  bool crlf = false;
};

struct ReleasePlan {
  std::string outDir;
  std::string datName = "firmware.dat";
  bool writeDat = true;
  DatPlan dat;
  int32_t emfCount = 1;
  std::string emfNamePattern = "image%d.emf";  // "%d" = the file's number from 1
  int32_t recordCount = 16;
  std::vector<uint32_t> recordSizes{256};
  uint32_t seed = 1;
  std::vector<std::pair<int32_t, EmfFault>> faults;  // file number from 1, fault
};

// Whole-record size limits the generator accepts for ordinary records.
inline constexpr uint32_t kMinRecordSize = 4;       // header and checksum byte
inline constexpr uint32_t kMaxRecordSize = 65538;   // header and the largest length

}  // namespace releasegen
