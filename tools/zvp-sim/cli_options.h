// The command line of zvp-sim.
#pragma once

#include <string>
#include <vector>

#include "zvpsim/scenario.h"

namespace zvpsim {

// One port that the program serves, with its own scenario.
struct PortTarget {
  int port = 0;
  Scenario scenario;
};

struct CliOptions {
  int port = 0;  // the first COM<port>, 1 to 255
  Scenario scenario;  // the keys given for every port
  // Every port, in the order given, each with the keys for every port and
  // then its own (--on N).
  std::vector<PortTarget> targets;
  bool help = false;
  bool version = false;
};

// --port N [--scenario FILE] [--KEY VALUE ...]: every scenario key is also a
// flag, with '-' for '_' ("--erase-ms 500", "--fault 'record 3 error 19 0xFA'"),
// and every option takes its value joined with '=' too ("--port=3").
// The scenario file is read first; the flags then apply in their order.
// --port takes a list too ("1-4", "1,3,5-6"): every port is a target of its
// own; the keys after "--on N" apply only to COM<N>, those after "--on all"
// to every port again.
bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error);

std::string UsageText();

// "zvp-sim 2.0.0.2\n".
std::string VersionText();

}  // namespace zvpsim
