// `tessaran-cli ports`: COM1 to COM9 and the serial adapters of this machine,
// where each leads and whether it can be used; `ports map` and `ports unmap`
// write and remove a COM<n> link.
#pragma once

#include "cli_options.h"

namespace cli {

int RunPorts(const Options& options);

}  // namespace cli
