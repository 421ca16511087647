#include "cli_options.h"

#include <charconv>
#include <functional>
#include <map>

#include "exit_codes.h"
#include "serial/com_route.h"
#include "serial/device_names.h"

namespace cli {
namespace {

ParseOutcome Usage(std::string message) { return {kExitUsage, std::move(message)}; }

constexpr const char* kPasswordOption = "--password";
constexpr const char* kPasswordRefusal =
    "--password: a password on the command line shows in the process list; "
    "use --password-file FILE or answer the prompt";

// An unknown option as it may be shown: a value joined with "=" might be a
// secret typed in the wrong place, so only the part before it is shown.
std::string ShownOption(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  return equals == std::string::npos ? arg : arg.substr(0, equals) + "=...";
}

bool IsPasswordOption(const std::string& arg) {
  return arg == kPasswordOption || arg.rfind(std::string(kPasswordOption) + "=", 0) == 0;
}
ParseOutcome BadValue(std::string message) { return {kExitBadValue, std::move(message)}; }

// A decimal number of the whole text.
std::optional<int32_t> Number(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

using Setter = std::function<ParseOutcome(Options&, const std::string&)>;

Setter Text(std::string Options::*field) {
  return [field](Options& o, const std::string& v) {
    o.*field = v;
    return ParseOutcome{};
  };
}

Setter Integer(std::optional<int32_t> Options::*field, const char* name) {
  return [field, name](Options& o, const std::string& v) {
    auto n = Number(v);
    if (!n) return BadValue(std::string(name) + ": not a number: " + v);
    o.*field = *n;
    return ParseOutcome{};
  };
}

Setter Choice(std::optional<int32_t> Options::*field, const char* name,
              std::map<std::string, int32_t> choices) {
  return [field, name, choices](Options& o, const std::string& v) {
    auto it = choices.find(v);
    if (it == choices.end()) return BadValue(std::string(name) + ": not one of the choices: " + v);
    o.*field = it->second;
    return ParseOutcome{};
  };
}

// --port: N or COM<N> (1 to 255), a device path, or the bare name of a
// device in /dev/serial/by-id or /dev.
ParseOutcome SetPort(Options& o, const std::string& v) {
  if (auto n = Number(v)) {
    if (*n < serial::kFirstComNumber || *n > serial::kLastComNumber) {
      return BadValue("--port: a COM port number from 1 to 255: " + v);
    }
    o.port = *n;
    return {};
  }
  if (const int n = serial::ComNumberOf(v); n != 0) {
    o.port = n;
    return {};
  }
  const std::string device = serial::DevicePathOf(v);
  if (device.empty()) {
    return BadValue("--port: neither COM1 to COM255 nor a device path, and no device " + v +
                    " in " + serial::kByIdFolder + " or /dev");
  }
  o.portDevice = device;
  return {};
}

// The words after `ports`: nothing, "map COM<n> DEVICE" or "unmap COM<n>".
ParseOutcome ParsePortsWords(const std::vector<std::string>& words, Options& o) {
  if (words.empty()) return {};
  const std::string& action = words[0];
  const std::size_t wanted = action == "map" ? 3 : action == "unmap" ? 2 : 0;
  if (wanted == 0) return Usage("ports: map or unmap, not " + ShownOption(action));
  if (words.size() != wanted) {
    return Usage(action == "map" ? "ports map COM<n> DEVICE" : "ports unmap COM<n>");
  }
  o.portsAction = action == "map" ? PortsAction::Map : PortsAction::Unmap;
  o.mapNumber = serial::ComNumberOf(words[1]);
  if (o.mapNumber == 0) return BadValue("ports " + action + ": not COM1 to COM255: " + words[1]);
  if (action == "map") o.mapDevice = words[2];
  return {};
}

// Options that take a value, by command.
std::map<std::string, Setter> ValueOptions(Command command) {
  std::map<std::string, Setter> options{
      {"--dat", Text(&Options::datPath)},
      {"--emf-dir", Text(&Options::emfDir)},
  };
  if (command != Command::Update && command != Command::Probe) return options;
  // The connection's options, for both commands that connect.
  options.insert({
      {"--port", SetPort},
      {"--connect-baud",
       [](Options& o, const std::string& v) {
         if (v != "auto" && !Number(v)) return BadValue("--connect-baud: auto or a rate: " + v);
         o.connectBaud = v;
         return ParseOutcome{};
       }},
      {"--parity", Choice(&Options::parityIndex, "--parity", {{"none", 0}, {"odd", 1}, {"even", 2}})},
      {"--stop-bits", Choice(&Options::stopBitsIndex, "--stop-bits", {{"1", 0}, {"2", 1}})},
      {"--mtt", Integer(&Options::mtt, "--mtt")},
      {"--t1", Integer(&Options::t1, "--t1")},
      {"--trace", Text(&Options::traceFile)},
  });
  if (command != Command::Update) return options;
  options.insert({
      {"--rack", Integer(&Options::rack, "--rack")},
      {"--slot", Integer(&Options::slot, "--slot")},
      {"--update-baud",
       [](Options& o, const std::string& v) {
         if (!Number(v)) return BadValue("--update-baud: not a rate: " + v);
         o.updateBaud = v;
         return ParseOutcome{};
       }},
      {"--erase-timeout", Integer(&Options::eraseTimeout, "--erase-timeout")},
      {"--verify-timeout", Integer(&Options::verifyTimeout, "--verify-timeout")},
      {"--password-file", Text(&Options::passwordFile)},
      {"--report", Text(&Options::reportFile)},
  });
  return options;
}

}  // namespace

ParseOutcome ParseOptions(const std::vector<std::string>& args, Options& options) {
  options = Options{};
  if (args.empty()) return Usage("no command given");
  const std::map<std::string, Command> commands{{"update", Command::Update},
                                                {"check", Command::Check},
                                                {"ports", Command::Ports},
                                                {"probe", Command::Probe},
                                                {"help", Command::Help},
                                                {"--help", Command::Help}};
  auto command = commands.find(args[0]);
  if (command == commands.end()) return Usage("unknown command: " + ShownOption(args[0]));
  options.command = command->second;
  if (options.command == Command::Help) return {};

  const auto valueOptions = ValueOptions(options.command);
  std::vector<std::string> portsWords;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options.command == Command::Ports && !arg.empty() && arg[0] != '-') {
      portsWords.push_back(arg);
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--yes" && options.command == Command::Update) {
      options.yes = true;
    } else if (IsPasswordOption(arg)) {
      return Usage(kPasswordRefusal);
    } else if (auto setter = valueOptions.find(arg); setter != valueOptions.end()) {
      if (i + 1 >= args.size()) return Usage(arg + ": a value is missing");
      if (ParseOutcome o = setter->second(options, args[++i]); o.exitCode != 0) return o;
    } else {
      return Usage("unknown option: " + ShownOption(arg));
    }
  }
  if (options.command == Command::Ports) {
    if (!options.datPath.empty() || !options.emfDir.empty()) return Usage("ports: no release options");
    return ParsePortsWords(portsWords, options);
  }
  if (options.command != Command::Probe && options.datPath.empty()) return Usage("--dat FILE is required");
  return {};
}

std::string UsageText() {
  return "Usage:\n"
         "  tessaran-cli update --dat FILE [--emf-dir DIR] [--port N] [options]\n"
         "  tessaran-cli check --dat FILE [--emf-dir DIR] [--json]\n"
         "  tessaran-cli ports [--json]\n"
         "  tessaran-cli ports map COM<N> DEVICE\n"
         "  tessaran-cli ports unmap COM<N>\n"
         "  tessaran-cli probe [--port PORT] [--dat FILE] [--connect-baud auto|RATE] [--parity ...]\n"
         "                     [--stop-bits 1|2] [--mtt N] [--t1 MS] [--trace FILE] [--json]\n"
         "\n"
         "update options:\n"
         "  --port PORT            COM<N> or N (default 1), or a serial device: /dev/ttyUSB0,\n"
         "                         /dev/serial/by-id/..., or such a name without its folder\n"
         "  --rack N, --slot N     module of an indirect upgrade (rack 0 is \"Main\", slots from 1)\n"
         "  --connect-baud auto|RATE, --update-baud RATE\n"
         "  --parity none|odd|even, --stop-bits 1|2\n"
         "  --mtt N (0-255), --t1 MS (0-5000)\n"
         "  --erase-timeout S, --verify-timeout S (0-600)\n"
         "  --yes                  answer Yes to the questions about the CPU's state\n"
         "  --password-file FILE   the level-4 password, if the target asks for one\n"
         "  --json                 one JSON object per event on standard output\n"
         "  --trace FILE           every exchange with the target, for diagnosis\n"
         "  --report FILE          a JSON record of the run\n"
         "\n"
         "probe connects as an update would (with the release's settings when --dat is\n"
         "given) and shows the target type, whether it is in boot mode, the CPU type and\n"
         "state, the program name and whether a level 4 password is needed. It changes\n"
         "nothing on the target. It sends: attach, ReturnTargetType, SetFlashParameters\n"
         "(refused outside boot mode; in boot mode it sets the transfer size every update\n"
         "sets), then outside boot mode ReturnControlInfo, ReturnProgramName and a\n"
         "privilege query (ChangePrivilegeLevel 255, no password).\n"
         "\n"
         "Ctrl+C or SIGTERM aborts the update; a second Ctrl+C ends the program at once\n"
         "while it is still connecting (nothing has been erased then). If the terminal\n"
         "is lost (SIGHUP), an update that has not begun erasing stops as an abort, and\n"
         "one that has goes on to its end and writes its report. Output to a closed\n"
         "pipe or terminal is dropped; the update goes on.\n"
         "\n"
         "Exit status: 0 success; 2-26 the update's result; 1 check failed;\n"
         "65 usage error; 66 bad option value; 67 password file unreadable or its\n"
         "password too long; 68 trace or report file not writable, or one of the\n"
         "release's files; 69 release not valid.\n";
}

}  // namespace cli
