// The check of one open EMF file in a single pass: its identification record,
// the comparison of its text with the build identification, then every other
// record header up to the end record, under the rules of record_scan.h.
#pragma once

#include <string>

#include "binary_reader.h"
#include "mapped_file.h"
#include "record_scan.h"

namespace firmware {

struct ImageCheck {
  RecordScan scan;         // where the check stopped; scan.fault says why
  bool idMatches = false;  // the identification text equals the build id
};

// `buildId` null: no comparison, every record is walked (counting only).
// The file is mapped when it can be, else read in large chunks.
ImageCheck CheckImage(BinaryReader& image, const std::string* buildId, char (&idText)[kIdTextBufferSize]);

// The two ways, each on its own. A file cut short while mapped ends the
// mapped check with RecordFault::kVanished.
ImageCheck CheckMapped(const MappedFile& map, const std::string* buildId, char (&idText)[kIdTextBufferSize]);
ImageCheck CheckByReading(BinaryReader& image, const std::string* buildId, char (&idText)[kIdTextBufferSize]);

}  // namespace firmware
