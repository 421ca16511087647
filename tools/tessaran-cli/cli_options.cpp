/*
 * Turns tessaran-cli's arguments into one Options record in two passes. ParseOptions first refuses
 * any --password and rewrites "help [COMMAND]" as a --help request. A fresh CommandLine then
 * builds the CLI11 grammar. Its Parse only collects the raw option texts and reports words nobody
 * took. Fill then runs each option's Setter, which checks and stores the value, and enforces the
 * rules between options. The ValueOption tables are shared by the commands and by SetTargetOption,
 * so a plan file's keys pass the same checks as the command line.
 */
#include "cli_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <functional>
#include <list>
#include <map>

#include "cli_help_texts.h"
#include "exit_codes.h"
#include "serial/com_route.h"
#include "serial/device_names.h"

namespace cli {
namespace {

constexpr const char* kProgramName = "tessaran-cli";
constexpr const char* kHelpWord = "help";
constexpr const char* kHelpFlag = "--help";
// Wide enough for "--password-file FILE" and its like.
constexpr std::size_t kOptionColumn = 27;

// The two failure kinds differ only in exit code: kExitUsage for a wrong shape, kExitBadValue for
// a value that fails its check. Neither carries help text.
ParseOutcome Usage(std::string message) { return {kExitUsage, std::move(message), {}}; }
ParseOutcome BadValue(std::string message) { return {kExitBadValue, std::move(message), {}}; }

constexpr const char* kPasswordOption = "--password";
constexpr const char* kPortOption = "--port";
constexpr const char* kLaneFlag = "--lane";
constexpr const char* kPasswordRefusal =
    "--password: a password on the command line shows in the process list; "
    "use --password-file FILE or answer the prompt";

// An unknown option as it may be shown: a value joined with "=" might be a
// secret typed in the wrong place, so only the part before it is shown.
std::string ShownOption(const std::string& arg) {
  // Example: "--pasword=s3cret" is shown as "--pasword=...", while "--foo" is shown unchanged.
  const std::size_t equals = arg.find('=');
  return equals == std::string::npos ? arg : arg.substr(0, equals) + "=...";
}

bool IsPasswordOption(const std::string& arg) {
  // rfind(prefix, 0) == 0 is a starts-with test. It catches "--password" and "--password=x" but
  // not "--password-file", which is neither equal to it nor followed by "=".
  return arg == kPasswordOption || arg.rfind(std::string(kPasswordOption) + "=", 0) == 0;
}

// The parser's own messages can quote what it could not use; the values
// joined to options with "=" are taken out of them for the same reason.
std::string WithoutJoinedValues(std::string message, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::size_t equals = arg.find('=');
    // Only words that start with '-' and carry a non-empty value after '=' are scrubbed. An empty
    // value would match at every position of the message.
    if (arg.empty() || arg[0] != '-' || equals == std::string::npos || equals + 1 == arg.size()) continue;
    const std::string value = arg.substr(equals + 1);
    // The search resumes just past the "..." it wrote, so the replacement is not searched again.
    // Example: value "abc" in "bad abc, abc" gives "bad ..., ...".
    for (std::size_t at = message.find(value); at != std::string::npos; at = message.find(value, at + 3)) {
      message.replace(at, value.size(), "...");
    }
  }
  return message;
}

// A decimal number of the whole text.
std::optional<int32_t> Number(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars takes a leading '-', but not '+' or spaces. "12a" fails because `at` stops before
  // the end, and a value beyond int32 fails with result_out_of_range. "007" gives 7.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

using Setter = std::function<ParseOutcome(Options&, const std::string&)>;

// Stores the text unchecked; files and folders are only opened later.
Setter Text(std::string Options::*field) {
  return [field](Options& o, const std::string& v) {
    o.*field = v;
    return ParseOutcome{};
  };
}

// Checks only that the text is a whole decimal number, for example "-5", and stores it as the
// optional's value.
Setter Integer(std::optional<int32_t> Options::*field, const char* name) {
  return [field, name](Options& o, const std::string& v) {
    auto n = Number(v);
    if (!n) return BadValue(std::string(name) + ": not a number: " + v);
    o.*field = *n;
    return ParseOutcome{};
  };
}

// The match is exact and case-sensitive, so "Odd" is refused. The value stored is the table's
// index, for example "even" gives 2.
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
// device in /dev/serial/by-id or /dev. Each one given is kept for a line;
// the last one is the port of a single update.
ParseOutcome SetPort(Options& o, const std::string& v) {
  PortChoice choice;
  // A plain number is tried first, so "300" is refused outright rather than being tried as a
  // device name. "COM3" then goes through ComNumberOf, which gives 0 for anything that is not a
  // COM name.
  if (auto n = Number(v)) {
    if (*n < serial::kFirstComNumber || *n > serial::kLastComNumber) {
      return BadValue("--port: a COM port number from 1 to 255: " + v);
    }
    choice.number = *n;
  } else if (const int n = serial::ComNumberOf(v); n != 0) {
    choice.number = n;
  } else {
    choice.device = serial::DevicePathOf(v);
    if (choice.device.empty()) return BadValue("--port: " + serial::UnknownPortText(v));
  }
  // The single port is overwritten on each call, so the last --port wins. When a device is named,
  // `port` keeps PortChoice's default of 1.
  o.port = choice.number;
  o.portDevice = choice.device;
  // Every --port is also appended to the line's list. Two --port options therefore make IsLine
  // true.
  o.ports.push_back(choice);
  return {};
}

// One COM number of --ports: N or COM<N>.
std::optional<int32_t> ComNumber(const std::string& text) {
  // A number out of range is refused here; it is never passed on to ComNumberOf.
  if (auto n = Number(text)) {
    if (*n >= serial::kFirstComNumber && *n <= serial::kLastComNumber) return n;
    return std::nullopt;
  }
  if (const int n = serial::ComNumberOf(text); n != 0) return n;
  return std::nullopt;
}

// --ports: COM numbers and ranges separated by commas ("1-4", "1,3,7-8").
ParseOutcome SetPortList(Options& o, const std::string& v) {
  const auto bad = [&v] { return BadValue("--ports: COM numbers 1 to 255 and ranges such as 1-4, with commas: " + v); };
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = v.find(',', at);
    // Trace for "1,3,7-8": the parts are "1", "3" and "7-8", so 1, 3, 7 and 8 are appended. "1,,2"
    // fails on the empty part, and "4-1" fails because last < first.
    const std::string part = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const std::size_t dash = part.find('-');
    const std::optional<int32_t> first = ComNumber(part.substr(0, dash));
    // Without a dash, substr(0, npos) is the whole part, so `first` and `last` are the same
    // number.
    const std::optional<int32_t> last = dash == std::string::npos ? first : ComNumber(part.substr(dash + 1));
    if (!first || !last || *last < *first) return bad();
    for (int32_t n = *first; n <= *last; ++n) o.ports.push_back({n, {}, "--ports"});
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  o.portsListGiven = true;
  return {};
}

ParseOutcome SetJobs(Options& o, const std::string& v) {
  const std::optional<int32_t> n = Number(v);
  // 0 is refused even though Options::jobs uses 0 to mean all ports. That meaning applies only
  // when --jobs is not given.
  if (!n || *n < 1) return BadValue("--jobs: how many ports at once, 1 or more: " + v);
  o.jobs = *n;
  return {};
}

ParseOutcome SetConnectBaud(Options& o, const std::string& v) {
  // Kept as text, so "auto" and a rate share one field; the rate is only checked to be a number.
  if (v != "auto" && !Number(v)) return BadValue("--connect-baud: auto or a rate: " + v);
  o.connectBaud = v;
  return {};
}

ParseOutcome SetUpdateBaud(Options& o, const std::string& v) {
  if (!Number(v)) return BadValue("--update-baud: not a rate: " + v);
  o.updateBaud = v;
  return {};
}

// An option with a value: the parser keeps the text, the setter checks it.
struct ValueOption {
  const char* name;
  const char* valueName;
  const char* help;
  Setter set;
};

// Shared by update, check and probe.
const ValueOption kReleaseOptions[] = {
    {"--dat", "FILE", "the release's DAT file", Text(&Options::datPath)},
    {"--emf-dir", "DIR", "where its EMF files are (default: the DAT file's folder)", Text(&Options::emfDir)},
};

// Shared by update and probe. Only update's --port may be repeated.
const ValueOption kConnectionOptions[] = {
    {"--port", "PORT",
     "COM<N> or N (default 1), or a serial device: /dev/ttyUSB0,\n"
     "/dev/serial/by-id/..., or such a name without its folder",
     SetPort},
    {"--connect-baud", "auto|RATE", "the rate to connect at, or auto to try each", SetConnectBaud},
    {"--parity", "none|odd|even", "the line's parity",
     Choice(&Options::parityIndex, "--parity", {{"none", 0}, {"odd", 1}, {"even", 2}})},
    {"--stop-bits", "1|2", "the line's stop bits", Choice(&Options::stopBitsIndex, "--stop-bits", {{"1", 0}, {"2", 1}})},
    {"--mtt", "N", "modem turnaround time in milliseconds (0-255)", Integer(&Options::mtt, "--mtt")},
    {"--t1", "MS", "the T1 delay in milliseconds (0-5000)", Integer(&Options::t1, "--t1")},
    {"--trace", "FILE", "every exchange with the target, for diagnosis", Text(&Options::traceFile)},
};

// Only update takes these. SetTargetOption also reads them, except --password-file and --report.
const ValueOption kUpdateOptions[] = {
    {"--rack", "N", "rack of the module of an indirect upgrade (0 is \"Main\")", Integer(&Options::rack, "--rack")},
    {"--slot", "N", "slot of that module (from 1)", Integer(&Options::slot, "--slot")},
    {"--update-baud", "RATE", "the rate to send the firmware at", SetUpdateBaud},
    {"--erase-timeout", "S", "FLASH erase time-out in seconds (0-600)",
     Integer(&Options::eraseTimeout, "--erase-timeout")},
    {"--verify-timeout", "S", "checksum verify time-out in seconds (0-600)",
     Integer(&Options::verifyTimeout, "--verify-timeout")},
    {"--password-file", "FILE", "the level-4 password, if the target asks for one", Text(&Options::passwordFile)},
    {"--report", "FILE|DIR",
     "a JSON record of the run; for a line, a folder with one\n"
     "record per target and summary.json",
     Text(&Options::reportFile)},
};

// Not searched by SetTargetOption, so a plan target cannot start another line.
const ValueOption kLineOptions[] = {
    {"--ports", "LIST", "a line of COM ports, each updated: 1-4, 1,3,7-8", SetPortList},
    {"--plan", "FILE", "a line of targets from a TOML file (see below)", Text(&Options::planFile)},
    {"--jobs", "N", "ports updated at once in a line (default: all)", SetJobs},
};

// The options a plan file's target may set, by name without the dashes.
bool IsTargetOption(const std::string& name) {
  // The name here includes its dashes. These three stay settings of the whole run.
  return name != "--trace" && name != "--password-file" && name != "--report";
}

// The option's text as given on the command line, and how to use it.
struct BoundValue {
  // Set by AddValues to the option CLI11 returns. Fill reads its count to see whether the option
  // was given.
  CLI::Option* option = nullptr;
  std::vector<std::string> texts;  // each time the option was given, in order
  bool repeatable = false;         // every value counts, else the last one
  Setter set;
};

// The command line's grammar: the commands, their options and the values
// given to them, before any value is checked.
class CommandLine {
 public:
  // The order of the AddValues calls is the order of bound_, and Fill runs the setters in that
  // order. On update, every --port entry therefore lands in o.ports before the entries from
  // --ports, whatever their order on the command line.
  CommandLine() : app_(help::kProgram, kProgramName) {
    app_.set_help_flag("-h,--help", "show this text and exit");
    app_.get_formatter()->column_width(kOptionColumn);
    // As the old command line did: the last of a repeated option counts.
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Unknown words are reported here, never echoing a value joined to them.
    app_.allow_extras();
    // The same words on every system: on Windows a path such as /dev/x or
    // /tmp/report.json stays a value, never an option "/dev" or "/tmp".
    app_.allow_windows_style_options(false);
    app_.add_flag("--version", version_, "show the program's version and exit");
    app_.footer(help::kProgramFooter);

    update_ = AddCommand("update", help::kUpdate, help::kUpdateFooter);
    AddValues(update_, kReleaseOptions);
    AddValues(update_, kConnectionOptions);
    AddValues(update_, kUpdateOptions);
    AddValues(update_, kLineOptions);
    update_->add_flag("--yes", yes_, "answer Yes to the questions about the CPU's state");
    update_->add_flag("--stop-on-failure", stopOnFailure_,
                      "in a line: after a failure start no other target, and\n"
                      "stop those still connecting (erasing ones go on)");
    // Hidden: how a line's run starts each of its targets.
    update_->add_flag(kLaneFlag, lane_)->group("");
    AddOutputs(update_, "one JSON object per event on standard output");

    check_ = AddCommand("check", help::kCheck, help::kCheckFooter);
    AddValues(check_, kReleaseOptions);
    // check, ports and the AddOutputs commands all bind --json to the same json_ member.
    check_->add_flag("--json", json_, "the result as one JSON object");

    ports_ = AddCommand("ports", help::kPorts, help::kPortsFooter);
    ports_->add_flag("--json", json_, "the listing as one JSON object");
    portsList_ = AddPortsAction("list", help::kPortsList);
    portsMap_ = AddPortsAction("map", help::kPortsMap);
    // Kept as raw text and checked only in FillPorts, so a bad port there gives a bad-value error,
    // not a usage error.
    portsMap_->add_option("COM<N>", mapPort_, "the COM port, COM1 to COM255")->required()->type_name("");
    portsMap_->add_option("DEVICE", mapDevice_, "the device it leads to")->required()->type_name("");
    portsUnmap_ = AddPortsAction("unmap", help::kPortsUnmap);
    portsUnmap_->add_option("COM<N>", mapPort_, "the COM port, COM1 to COM255")->required()->type_name("");

    probe_ = AddCommand("probe", help::kProbe, help::kProbeFooter);
    AddValues(probe_, kReleaseOptions);
    AddValues(probe_, kConnectionOptions);
    AddOutputs(probe_, "the findings as one JSON object");
  }

  // Parses; a usage error or the help asked for ends it early.
  ParseOutcome Parse(const std::vector<std::string>& args) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
      app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
      // Help is not an error: it returns exit code 0 with the help text. ParseOptions then marks
      // the command as Command::Help.
      return {kExitOk, {}, app_.help()};
    } catch (const CLI::ParseError& e) {
      // `args` is the unreversed list, so the scrubbing sees the words as the user gave them.
      return Usage(WithoutJoinedValues(e.what(), args));
    }
    // --version skips every later check, including the one for a missing command.
    if (version_) return {};
    // Leftover words are reported first, so "tessaran-cli foo" says "unknown command" rather than
    // "no command given".
    if (ParseOutcome o = UnknownWords(); o.exitCode != 0) return o;
    if (Chosen() == nullptr) return Usage("no command given");
    if (verbose_ && quiet_) return Usage("-v and -q: one or the other");
    return {};
  }

  // Checks the values and fills `o`.
  ParseOutcome Fill(Options& o) {
    if (version_) {
      o.command = Command::Version;
      return {};
    }
    const CLI::App* chosen = Chosen();
    o.command = chosen == update_ ? Command::Update
                : chosen == check_ ? Command::Check
                : chosen == probe_ ? Command::Probe
                                   : Command::Ports;
    for (const BoundValue& bound : bound_) {
      // Options of commands that were not chosen have a count of 0 and are skipped.
      if (bound.option->count() == 0 || bound.texts.empty()) continue;
      if (!bound.repeatable) {
        // TakeAll keeps every text. For a non-repeatable option only the last is set, which
        // matches the TakeLast default for flags.
        if (ParseOutcome outcome = bound.set(o, bound.texts.back()); outcome.exitCode != 0) return outcome;
        continue;
      }
      for (const std::string& text : bound.texts) {
        if (ParseOutcome outcome = bound.set(o, text); outcome.exitCode != 0) return outcome;
      }
    }
    o.json = json_;
    o.yes = yes_;
    o.stopOnFailure = stopOnFailure_;
    o.lane = lane_;
    o.verbosity = verbose_ ? Verbosity::Verbose : quiet_ ? Verbosity::Quiet : Verbosity::Normal;
    if (o.command == Command::Ports) return FillPorts(o);
    // These are counted as given rather than read from their values, because jobs 0 and the false
    // flag look the same as not given. "update --port 1 --jobs 2" is a usage error.
    if (o.command == Command::Update && !IsLine(o)) {
      for (const char* lineOnly : {"--jobs", "--stop-on-failure"}) {
        if (update_->count(lineOnly) > 0) return Usage(std::string(lineOnly) + ": only for a line of several targets");
      }
    }
    if (o.command == Command::Update && IsLine(o) && o.lane) return Usage("a line's target runs one update");
    // probe may run without a release. update with --plan may leave out --dat, because the plan's
    // targets can set dat.
    if (o.command != Command::Probe && o.datPath.empty() && o.planFile.empty()) {
      return Usage("--dat FILE is required");
    }
    return {};
  }

  std::string Help() const { return app_.help(); }

 private:
  CLI::App* AddCommand(const char* name, const char* description, const char* footer) {
    CLI::App* command = app_.add_subcommand(name, description);
    command->allow_extras();
    command->footer(footer);
    return command;
  }

  CLI::App* AddPortsAction(const char* name, const char* description) {
    CLI::App* action = ports_->add_subcommand(name, description);
    action->allow_extras();
    // --json may follow the action too.
    action->fallthrough();
    return action;
  }

  template <std::size_t N>
  void AddValues(CLI::App* command, const ValueOption (&options)[N]) {
    for (const ValueOption& v : options) {
      BoundValue& bound = bound_.emplace_back();
      // One value each time the option is given; all of them are kept.
      bound.option = command->add_option(v.name, bound.texts, v.help)
                         ->type_name(v.valueName)
                         ->expected(1)
                         ->allow_extra_args(false)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      // Only update's --port keeps every value. probe's --port uses the last one.
      bound.repeatable = command == update_ && std::string(v.name) == kPortOption;
      bound.set = v.set;
    }
  }

  void AddOutputs(CLI::App* command, const char* jsonHelp) {
    command->add_flag("--json", json_, jsonHelp);
    command->add_flag("-v,--verbose", verbose_,
                      "show every status text, and each request to the target\n"
                      "by name as it is sent (on standard error)");
    command->add_flag("-q,--quiet", quiet_, "show only the result");
  }

  const CLI::App* Chosen() const {
    // The first parsed command in this order is taken. Parse reports "no command given" when none
    // was parsed.
    for (const CLI::App* command : {update_, check_, ports_, probe_}) {
      if (command->parsed()) return command;
    }
    return nullptr;
  }

  // The first word that no command or option took.
  ParseOutcome UnknownWords() const {
    // remaining(false) gives the top-level leftovers only. A word starting with '-' is reported as
    // an option, anything else as a command.
    if (const std::vector<std::string> left = app_.remaining(false); !left.empty()) {
      const std::string& word = left.front();
      return Usage((word.rfind('-', 0) == 0 ? "unknown option: " : "unknown command: ") + ShownOption(word));
    }
    for (const CLI::App* command : {update_, check_, probe_, ports_, portsList_, portsMap_, portsUnmap_}) {
      const std::vector<std::string> left = command->remaining(false);
      if (left.empty()) continue;
      const std::string& word = left.front();
      if (word.rfind('-', 0) == 0) return Usage("unknown option: " + ShownOption(word));
      // A leftover plain word under ports can only be an action that does not exist.
      if (command == ports_) return Usage("ports: list, map or unmap, not " + ShownOption(word));
      return Usage(command->get_name() + ": unexpected argument: " + ShownOption(word));
    }
    return {};
  }

  ParseOutcome FillPorts(Options& o) const {
    // A bare "ports" or "ports list" leaves portsAction at its default, List, with nothing to
    // check.
    if (portsList_->parsed() || !(portsMap_->parsed() || portsUnmap_->parsed())) return {};
    const char* action = portsMap_->parsed() ? "map" : "unmap";
    o.portsAction = portsMap_->parsed() ? PortsAction::Map : PortsAction::Unmap;
    o.mapNumber = serial::ComNumberOf(mapPort_);
    if (o.mapNumber == 0) return BadValue(std::string("ports ") + action + ": not COM1 to COM255: " + mapPort_);
    // For unmap, mapDevice_ was never set and stays empty.
    o.mapDevice = mapDevice_;
    return {};
  }

  CLI::App app_;
  CLI::App* update_ = nullptr;
  CLI::App* check_ = nullptr;
  CLI::App* ports_ = nullptr;
  CLI::App* portsList_ = nullptr;
  CLI::App* portsMap_ = nullptr;
  CLI::App* portsUnmap_ = nullptr;
  CLI::App* probe_ = nullptr;
  // A list: the parser holds on to each text's address.
  std::list<BoundValue> bound_;
  bool version_ = false;
  bool json_ = false;
  bool yes_ = false;
  bool stopOnFailure_ = false;
  bool lane_ = false;
  bool verbose_ = false;
  bool quiet_ = false;
  std::string mapPort_;
  std::string mapDevice_;
};

}  // namespace

ParseOutcome ParseOptions(const std::vector<std::string>& args, Options& options) {
  // Reset first, so nothing is left over from an earlier call, not even on an early return.
  options = Options{};
  for (const std::string& arg : args) {
    // This scans every word before parsing, so "--password" is refused even where it would have
    // been another option's value.
    if (IsPasswordOption(arg)) return Usage(kPasswordRefusal);
  }
  if (args.empty()) return Usage("no command given");
  // "help [COMMAND]" is "[COMMAND] --help".
  std::vector<std::string> words = args;
  // "help update" becomes "update --help", and a bare "help" becomes "--help".
  if (words.front() == kHelpWord) {
    words.erase(words.begin());
    words.push_back(kHelpFlag);
  }
  // A new grammar for each call, because CommandLine keeps the parsed flags and texts in its
  // members.
  CommandLine line;
  ParseOutcome outcome = line.Parse(words);
  if (outcome.exitCode != 0) return outcome;
  if (!outcome.helpText.empty()) {
    options.command = Command::Help;
    return outcome;
  }
  return line.Fill(options);
}

// A fresh grammar that has parsed nothing, so this is the top-level help.
std::string UsageText() { return CommandLine().Help(); }

// "--ports 3" alone is a line even though it has one port, because portsListGiven is set.
bool IsLine(const Options& o) { return o.ports.size() > 1 || o.portsListGiven || !o.planFile.empty(); }

ParseOutcome SetTargetOption(Options& o, const std::string& name, const std::string& value) {
  // Plan keys come without dashes, for example "dat" is looked up as "--dat".
  const std::string option = "--" + name;
  const ValueOption* found = nullptr;
  const auto look = [&](const auto& table) {
    for (const ValueOption& v : table) {
      // No name appears in two tables, so at most one row matches. --yes and the line options are
      // in no table and count as unknown keys.
      if (option == v.name && IsTargetOption(option)) found = &v;
    }
  };
  look(kReleaseOptions);
  look(kConnectionOptions);
  look(kUpdateOptions);
  if (found == nullptr) return Usage("unknown key: " + name);
  // The same setter as the command line, so a key's value fails with the same bad-value message.
  return found->set(o, value);
}

}  // namespace cli
