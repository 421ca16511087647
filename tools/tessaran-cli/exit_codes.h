// Exit statuses of tessaran-cli. An update exits with its result: 0 on
// success, 2 to 26 for the step that failed. Codes above 64 are the command
// line's own.
#pragma once

namespace cli {

inline constexpr int kExitOk = 0;
// `check`: the release is not valid or its EMF set is incomplete.
inline constexpr int kExitCheckFailed = 1;
// Unknown command or option, missing option value, missing required option.
inline constexpr int kExitUsage = 65;
// An option's value is not a number or out of its range.
inline constexpr int kExitBadValue = 66;
// The password file cannot be read.
inline constexpr int kExitPasswordFile = 67;
// The trace or report file cannot be written, or the run's private ports folder made.
inline constexpr int kExitOutputFile = 68;
// `update`: the release is not valid or its EMF set is incomplete.
inline constexpr int kExitBadRelease = 69;

}  // namespace cli
