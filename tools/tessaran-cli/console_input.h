// Lines typed on standard input: the answers to questions and the password.
#pragma once

#include <optional>
#include <string>

namespace cli {

// A line from standard input without its line end (LF or CR LF); none at
// the end of input or when Ctrl+C or a signal interrupts the wait.
std::optional<std::string> ReadInputLine();

// The same with the terminal's echo turned off while it is typed, when
// standard input is a terminal.
std::optional<std::string> ReadInputLineUnechoed();

}  // namespace cli
