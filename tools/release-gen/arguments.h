// Command line of the release generator.
#pragma once

#include <string>
#include <vector>

#include "release_plan.h"

namespace releasegen {

enum class ArgumentsResult { Run, Help, Error };

// Fills `plan` from the arguments (program name excluded). On Help,
// `message` is the help text; on Error, a one-line reason.
ArgumentsResult ParseArguments(const std::vector<std::string>& args, ReleasePlan& plan, std::string& message);

std::string HelpText();

}  // namespace releasegen
