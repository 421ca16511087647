// Builds and writes the files of a generated release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "release_plan.h"

namespace releasegen {

// The bytes of one EMF image file.
std::vector<uint8_t> BuildEmfImage(const EmfImagePlan& plan);

// The text of a DAT descriptor file. Version 1 takes only the keys
// ClearUserLogic, CanChangeBaud and MaxBaud (its fixed lines 2 and 3).
// Empty with `error` set when these DAT contents cannot be written.
std::string BuildDatText(const DatPlan& plan, std::string& error);

// The name of EMF file `number` (from 1) made from the pattern.
std::string EmfFileName(const std::string& pattern, int32_t number);

// Writes the DAT file and the EMF files into plan.outDir (created if
// missing). 0 on success, -1 with `error` set.
int WriteRelease(const ReleasePlan& plan, std::string& error);

}  // namespace releasegen
