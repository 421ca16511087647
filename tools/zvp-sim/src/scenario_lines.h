// The two scenario values with a grammar of their own: modules and faults.
#pragma once

#include <string>
#include <string_view>

#include "zvpsim/scenario.h"

namespace zvpsim {

// "RACK SLOT TYPE [boot STATUS...]", appended to s.modules.
bool ParseModuleLine(std::string_view value, Scenario& s, std::string& error);

// "TARGET KIND [ARGS] [first N] [times N|all]", appended to s.faults.
//   TARGET: attach | any | a request name | record N
//   KIND:   silence | nak | nak_chunk K | no_reply | bad_check |
//           lower_case_check | noise N | busy N [MINOR] | error MAJOR MINOR |
//           reject | delay MS | hangup
bool ParseFaultLine(std::string_view value, Scenario& s, std::string& error);

}  // namespace zvpsim
