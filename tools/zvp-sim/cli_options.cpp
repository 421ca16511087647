/*
 * Parses zvp-sim's command line. CLI11 takes --port, --scenario, --version and help, and the words
 * it leaves are read as scenario keys. The port text becomes one target per port, each starting
 * from the scenario file. The keys then apply in order: to every target until --on N narrows them
 * to one port, and to all of them again after --on all.
 */
#include "cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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
    "With several ports, the keys after --on N are for COM<N> alone, those\n"
    "after --on all for every port:\n"
    "  --port 1-4 --pacing on --on 3 --fault 'record 5 error 19 0xFD'\n"
    "See tools/zvp-sim/README.md for every key and fault.\n"
    "\n"
    "Exit status: 0 stopped by a signal; 1 could not start; 2 usage error.";

constexpr const char* kOnKey = "on";
constexpr const char* kOnAll = "all";

// Accepts one to three decimal digits and nothing else, so there is no sign and no overflow: "7"
// and "007" give 7, while "0" and "256" are refused.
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

// "3", "1-4", "1,3,5-6": the ports in order, none repeated.
std::optional<std::vector<int>> PortList(std::string_view s) {
  std::vector<int> ports;
  for (;;) {
    const std::size_t comma = s.find(',');
    const std::string_view part = s.substr(0, comma);
    const std::size_t dash = part.find('-');
    // Without a dash, substr(0, npos) takes the whole part, and last equals first. "4-1", "1-" and
    // an empty part (as in "1," or "") are refused.
    const std::optional<int> first = PortNumber(part.substr(0, dash));
    const std::optional<int> last = dash == std::string_view::npos ? first : PortNumber(part.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    for (int p = *first; p <= *last; ++p) {
      // A port that is already listed refuses the whole text: "1-3,2" fails when 2 comes again.
      for (int known : ports) {
        if (known == p) return std::nullopt;
      }
      ports.push_back(p);
    }
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return ports;
}

std::string KeyOfFlag(std::string_view flag) {
  // Drops the first two characters, which ScenarioSettings has checked are "--": "--erase-ms"
  // gives "erase_ms".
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
    // TakeLast keeps the last value of a repeated option. allow_extras leaves unknown words in
    // remaining() for ScenarioSettings instead of failing the parse.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    app.add_option("--port", port,
                   "the COM port to appear as, 1 to 255 (required); a list\n"
                   "such as 1-4 or 1,3 serves each, with its own state")
        ->type_name("N");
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
    // Refuses "--" alone and any word not starting with "--", such as a stray value.
    if (word.size() < 3 || word.rfind("--", 0) != 0) {
      error = "unexpected argument '" + word + "'";
      return false;
    }
    // Splits at the first '=': "--trace=a=b" gives key "trace" and value "a=b". The value may be
    // empty.
    if (const std::size_t equals = word.find('='); equals != std::string::npos) {
      settings.emplace_back(KeyOfFlag(word.substr(0, equals)), word.substr(equals + 1));
      continue;
    }
    if (i + 1 >= words.size()) {
      error = word + " needs a value";
      return false;
    }
    // The next word is taken as the value even when it starts with "--".
    settings.emplace_back(KeyOfFlag(word), words[++i]);
  }
  return true;
}

// "--port: 1 required N missing" -> "--port needs a value".
std::string ParserMessage(const CLI::ParseError& e) {
  const std::string what = e.what();
  const std::size_t colon = what.find(':');
  // Only a mismatch whose message has a colon is reworded; any other message passes through as the
  // library gives it.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos) {
    return what.substr(0, colon) + " needs a value";
  }
  return what;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error) {
  Grammar grammar;
  std::vector<std::string> reversed;
  // CLI11's vector parse takes the words in reverse order; argv[0], the program's name, is left
  // out.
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
  // --version is honoured before --port is required, so "zvp-sim --version" works alone.
  if (grammar.version) {
    out.version = true;
    return true;
  }
  std::vector<std::pair<std::string, std::string>> settings;
  // Leftover words are checked before --port, so a bad scenario key is reported even when --port
  // is missing.
  if (!ScenarioSettings(grammar.app.remaining(), settings, error)) return false;
  if (grammar.port.empty()) {
    error = "--port is required";
    return false;
  }
  const std::optional<std::vector<int>> ports = PortList(grammar.port);
  if (!ports) {
    error = "--port: expected a COM port number from 1 to 255, or a list such as 1-4 or 1,3";
    return false;
  }
  out.port = ports->front();
  // The file is loaded into the shared scenario before the targets copy it, so every target starts
  // from its keys. count() decides, so an empty --scenario value still reaches LoadScenarioFile.
  if (grammar.scenarioOption->count() > 0 && !LoadScenarioFile(grammar.scenarioFile, out.scenario, error)) {
    return false;
  }
  for (int p : *ports) out.targets.push_back({p, out.scenario});
  // The targets the keys apply to now: all (-1) or one.
  int only = -1;
  for (const auto& [key, value] : settings) {
    if (key == kOnKey) {
      const std::optional<int> port = PortNumber(value);
      const bool served = port && std::any_of(out.targets.begin(), out.targets.end(),
                                              [&](const PortTarget& t) { return t.port == *port; });
      // Anything but "all" must be a port in --port's list: with --port 1-4, "--on 7" fails.
      if (value != kOnAll && !served) {
        error = "--on: all, or one of the ports of --port: " + value;
        return false;
      }
      only = value == kOnAll ? -1 : *port;
      continue;
    }
    // Keys given for every port also go into the shared scenario; a key after --on N changes only
    // that target. With --port 1-2 --on 2 --fault X --on all --baud 9600, only port 2 gets the
    // fault, and both ports get baud 9600.
    if (only < 0 && !ApplySetting(key, value, out.scenario, error)) {
      error = "--" + error;
      return false;
    }
    for (PortTarget& t : out.targets) {
      if ((only < 0 || t.port == only) && !ApplySetting(key, value, t.scenario, error)) {
        error = "--" + error;
        return false;
      }
    }
  }
  return true;
}

// Builds a fresh grammar only to render its help text, with the description and footer.
std::string UsageText() { return Grammar().app.help(); }

std::string VersionText() { return std::string(kProgramName) + " " + tools::kToolVersion + "\n"; }

}  // namespace zvpsim
