// Command line of the release generator.
#pragma once

#include <string>
#include <vector>

#include "release_plan.h"

namespace releasegen {

enum class ArgumentsResult { Run, Help, Version, Error };

// Fills `plan` from the arguments (program name excluded). On Help and
// Version, `message` is the text to print; on Error, a one-line reason.
// Options take their value after a space or joined with '='.
ArgumentsResult ParseArguments(const std::vector<std::string>& args, ReleasePlan& plan, std::string& message);

std::string HelpText();

// "tessaran-release-gen 2.0.0.2\n".
std::string VersionText();

}  // namespace releasegen
