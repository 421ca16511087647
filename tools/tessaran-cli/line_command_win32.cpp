// A whole line's run needs a process per port and their pipes and signals,
// which the Windows build does not have yet: there, one update at a time.
#include <cstdio>

#include "exit_codes.h"
#include "lane_process.h"
#include "line_command.h"

namespace cli {

int RunLine(const Options&) {
  std::fprintf(stderr,
               "Updating several ports at once (--port given more than once, --ports, --plan) is not "
               "available on Windows: update one port at a time.\n");
  return kExitUsage;
}

// No line's run starts a Windows process, so there is nothing to hold back.
void BlockLaneSignals() {}
void UnblockLaneSignals() {}

}  // namespace cli
