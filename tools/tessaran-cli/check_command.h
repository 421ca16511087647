// `tessaran-cli check`: parses a release and checks its EMF set.
#pragma once

#include <string>

#include "firmware/firmware_descriptor.h"

namespace cli {

struct ReleaseCheck {
  bool ok = false;
  std::string errorText;  // the file dialogs' text for a refused release
  std::string detail;     // which EMF file failed and why, when one did
};

// Parses `datPath` and checks the EMF files in `emfDir` (the DAT file's own
// directory when empty), as the file dialogs do.
ReleaseCheck LoadRelease(const std::string& datPath, const std::string& emfDir,
                         firmware::FirmwareDescriptor& descriptor);

// The refusal as printed: the standard text, then the detail line if any.
std::string FailureText(const ReleaseCheck& check);

// A readable summary of a checked release: build, target, files, totals.
std::string DescribeRelease(const firmware::FirmwareDescriptor& descriptor);
// The same as one JSON object.
std::string DescribeReleaseJson(const firmware::FirmwareDescriptor& descriptor);

// Runs the command; returns the exit status.
int RunCheck(const std::string& datPath, const std::string& emfDir, bool json);

}  // namespace cli
