#include "cli_options.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zvpsim {

namespace {

constexpr int kMaxPort = 255;

std::optional<int> PortNumber(std::string_view s) {
  int value = 0;
  if (s.empty() || s.size() > 3) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxPort) return std::nullopt;
  return value;
}

std::string KeyOfFlag(std::string_view flag) {
  std::string key(flag.substr(2));
  for (char& c : key) {
    if (c == '-') c = '_';
  }
  return key;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error) {
  std::optional<std::string> scenarioFile;
  std::vector<std::pair<std::string, std::string>> settings;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return true;
    }
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      error = "unexpected argument '" + std::string(arg) + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    std::string_view value = argv[++i];
    if (arg == "--port") {
      auto port = PortNumber(value);
      if (!port) {
        error = "--port: expected a COM port number from 1 to 255";
        return false;
      }
      out.port = *port;
    } else if (arg == "--scenario") {
      scenarioFile = std::string(value);
    } else {
      settings.emplace_back(KeyOfFlag(arg), std::string(value));
    }
  }
  if (out.port == 0) {
    error = "--port is required";
    return false;
  }
  if (scenarioFile && !LoadScenarioFile(*scenarioFile, out.scenario, error)) return false;
  for (const auto& [key, value] : settings) {
    if (!ApplySetting(key, value, out.scenario, error)) {
      error = "--" + error;
      return false;
    }
  }
  return true;
}

std::string UsageText() {
  return "usage: zvp-sim --port N [--scenario FILE] [--KEY VALUE ...]\n"
         "\n"
         "Plays a target device on a pseudo-terminal and points COM<N> of the\n"
         "ports folder ($XDG_CONFIG_HOME/zvp/ports, default ~/.config/zvp/ports)\n"
         "at it. Prints the device path, serves until SIGINT or SIGTERM, then\n"
         "removes the link.\n"
         "\n"
         "Every scenario key is also a flag, '-' for '_':\n"
         "  --baud 9600 --parity odd --stop-bits 1 --cpu-state 3\n"
         "  --password '4 SECRET' --module '0 3 IOM-16 boot 1 0'\n"
         "  --fault 'record 3 error 19 0xFA' --erase-ms 2000 --trace trace.jsonl\n"
         "See tools/zvp-sim/README.md for every key and fault.\n";
}

}  // namespace zvpsim
