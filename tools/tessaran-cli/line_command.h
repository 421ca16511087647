// `tessaran-cli update` for a whole line: several ports (--port given more
// than once, --ports) and/or a plan file (--plan). Every target's release
// and settings are checked before anything is sent; then each port is a
// lane, one process at a time per port (the library keeps one link per
// process), the targets of one port one after another, --jobs lanes at
// once. The questions of all targets are asked here, one at a time; Ctrl+C
// aborts every running target through its engine.
#pragma once

#include "cli_options.h"

namespace cli {

// Runs the line; returns 0 when every target succeeded, else the result of
// the first target in plan order that did not (or a command line code
// above 64 when the line could not start).
int RunLine(const Options& options);

}  // namespace cli
