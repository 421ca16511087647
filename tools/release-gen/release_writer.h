// Builds and writes the files of a generated release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "release_spec.h"

namespace releasegen {

// The bytes of one EMF image file.
std::vector<uint8_t> BuildEmfImage(const EmfImageSpec& spec);

// The text of a DAT descriptor file. Version 1 takes only the keys
// ClearUserLogic, CanChangeBaud and MaxBaud (its fixed lines 2 and 3).
// Empty with `error` set when the spec cannot be written.
std::string BuildDatText(const DatSpec& spec, std::string& error);

// The name of EMF file `number` (from 1) made from the pattern.
std::string EmfFileName(const std::string& pattern, int32_t number);

// Writes the DAT file and the EMF files into spec.outDir (created if
// missing). 0 on success, -1 with `error` set.
int WriteRelease(const ReleaseSpec& spec, std::string& error);

}  // namespace releasegen
