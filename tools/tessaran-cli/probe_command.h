// `tessaran-cli probe`: connects as an update would and reports what the
// target says about itself, without changing anything on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli_options.h"

namespace cli {

// What the probe learnt; a field is empty when the target did not answer it.
struct ProbeFindings {
  int32_t port = 0;
  std::string portLabel;  // how the user named the port, with where it leads
  uint32_t baud = 0;
  std::optional<std::string> targetType;
  bool bootMode = false;  // the target accepts FLASH requests now
  std::optional<uint8_t> cpuTypeMajor;
  std::optional<uint8_t> cpuTypeMinor;
  std::optional<uint8_t> cpuState;
  std::optional<std::string> programName;  // "" when the target holds no program
  std::optional<uint8_t> openLevel;        // privilege granted without a password
};

// The requests the probe sends, in order, for the help and the tests. None
// of them changes the target: the attach, three requests that read, a
// privilege query (level 255, no password) that reports the level the
// session already has, and the FLASH parameters request, which a target
// outside boot mode refuses and one in boot mode takes as the transfer size
// that every update sets first (nothing is erased or written).
inline constexpr const char* kProbeRequests =
    "attach, ReturnTargetType, SetFlashParameters (the boot mode test), and when not in boot "
    "mode ReturnControlInfo, ReturnProgramName and ChangePrivilegeLevel 255 (a query)";

std::string ProbeText(const ProbeFindings& f);
std::string ProbeJson(const ProbeFindings& f);

// Runs the command; returns the exit status (0, or the connection's result).
int RunProbe(const Options& o);

}  // namespace cli
