#include "cli_options.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tool_version.h"

namespace zvpsim {

namespace {

constexpr const char* kProgramName = "zvp-sim";
constexpr int kMaxPort = 255;

constexpr const char* kDescription =
    "Plays a target device on a pseudo-terminal and points COM<N> of the\n"
    "ports folder ($XDG_CONFIG_HOME/zvp/ports, default ~/.config/zvp/ports)\n"
    "at it. Prints the device path, serves until SIGINT or SIGTERM, then\n"
    "removes the link.";

constexpr const char* kFooter =
    "Every scenario key is also an option, '-' for '_' (--KEY VALUE or --KEY=VALUE):\n"
    "  --baud 9600 --parity odd --stop-bits 1 --cpu-state 3\n"
    "  --password '4 SECRET' --module '0 3 IOM-16 boot 1 0'\n"
    "  --fault 'record 3 error 19 0xFA' --erase-ms 2000 --trace trace.jsonl\n"
    "See tools/zvp-sim/README.md for every key and fault.\n"
    "\n"
    "Exit status: 0 stopped by a signal; 1 could not start; 2 usage error.";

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

// The program's own options; the scenario's keys are left over for
// ScenarioSettings, so that every key the scenario knows is an option.
struct Grammar {
  CLI::App app{kDescription, kProgramName};
  std::string port;
  std::string scenarioFile;
  CLI::Option* scenarioOption = nullptr;
  bool version = false;

  Grammar() {
    app.set_help_flag("-h,--help", "show this text and exit");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    app.add_option("--port", port, "the COM port to appear as, 1 to 255 (required)")->type_name("N");
    scenarioOption = app.add_option("--scenario", scenarioFile, "read the scenario's keys from FILE first")
                         ->type_name("FILE");
    app.add_flag("--version", version, "show the program's version and exit");
    app.footer(kFooter);
  }
};

// The words left by the program's options, in order: "--key value" or
// "--key=value" pairs.
bool ScenarioSettings(const std::vector<std::string>& words,
                      std::vector<std::pair<std::string, std::string>>& settings, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() < 3 || word.rfind("--", 0) != 0) {
      error = "unexpected argument '" + word + "'";
      return false;
    }
    if (const std::size_t equals = word.find('='); equals != std::string::npos) {
      settings.emplace_back(KeyOfFlag(word.substr(0, equals)), word.substr(equals + 1));
      continue;
    }
    if (i + 1 >= words.size()) {
      error = word + " needs a value";
      return false;
    }
    settings.emplace_back(KeyOfFlag(word), words[++i]);
  }
  return true;
}

// "--port: 1 required N missing" -> "--port needs a value".
std::string ParserMessage(const CLI::ParseError& e) {
  const std::string what = e.what();
  const std::size_t colon = what.find(':');
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos) {
    return what.substr(0, colon) + " needs a value";
  }
  return what;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error) {
  Grammar grammar;
  std::vector<std::string> reversed;
  for (int i = argc - 1; i >= 1; --i) reversed.emplace_back(argv[i]);
  try {
    grammar.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out.help = true;
    return true;
  } catch (const CLI::ParseError& e) {
    error = ParserMessage(e);
    return false;
  }
  if (grammar.version) {
    out.version = true;
    return true;
  }
  std::vector<std::pair<std::string, std::string>> settings;
  if (!ScenarioSettings(grammar.app.remaining(), settings, error)) return false;
  if (grammar.port.empty()) {
    error = "--port is required";
    return false;
  }
  const std::optional<int> port = PortNumber(grammar.port);
  if (!port) {
    error = "--port: expected a COM port number from 1 to 255";
    return false;
  }
  out.port = *port;
  if (grammar.scenarioOption->count() > 0 && !LoadScenarioFile(grammar.scenarioFile, out.scenario, error)) {
    return false;
  }
  for (const auto& [key, value] : settings) {
    if (!ApplySetting(key, value, out.scenario, error)) {
      error = "--" + error;
      return false;
    }
  }
  return true;
}

std::string UsageText() { return Grammar().app.help(); }

std::string VersionText() { return std::string(kProgramName) + " " + tools::kToolVersion + "\n"; }

}  // namespace zvpsim
