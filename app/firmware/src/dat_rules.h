// The rules that turn DAT file lines into descriptor fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "firmware/firmware_descriptor.h"

namespace firmware {

// Line 1: must begin with "VERSION" (any letter case); the version is the
// first run of digits after the line's first character. Empty if rejected.
std::optional<int32_t> ReadVersionLine(const std::string& line);

// Version 1: fixed line positions; lineNumber counts from 1 (line 1 is the
// version line).
void ApplyVersion1Line(FirmwareDescriptor& descriptor, int64_t lineNumber, const std::string& line);

// Version 2: one "key = value ; comment" line.
void ApplyVersion2Line(FirmwareDescriptor& descriptor, const std::string& line);

}  // namespace firmware
