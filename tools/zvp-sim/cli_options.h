// The command line of zvp-sim.
#pragma once

#include <string>

#include "zvpsim/scenario.h"

namespace zvpsim {

struct CliOptions {
  int port = 0;  // COM<port>, 1 to 255
  Scenario scenario;
  bool help = false;
  bool version = false;
};

// --port N [--scenario FILE] [--KEY VALUE ...]: every scenario key is also a
// flag, with '-' for '_' ("--erase-ms 500", "--fault 'record 3 error 19 0xFA'"),
// and every option takes its value joined with '=' too ("--port=3").
// The scenario file is read first; the flags then apply in their order.
bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error);

std::string UsageText();

// "zvp-sim 2.0.0.2\n".
std::string VersionText();

}  // namespace zvpsim
