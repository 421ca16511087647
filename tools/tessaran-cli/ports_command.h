// `tessaran-cli ports`: COM1 to COM9, where each leads and whether it can be used.
#pragma once

namespace cli {

int RunPorts();

}  // namespace cli
