// Request names as scenarios and traces spell them.
#pragma once

#include <optional>
#include <string_view>

#include "zvpsim/scenario.h"

namespace zvpsim {

// The request of that name, letter case ignored.
std::optional<Request> RequestByName(std::string_view name);

}  // namespace zvpsim
