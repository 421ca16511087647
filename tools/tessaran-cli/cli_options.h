// The command line of tessaran-cli, parsed into one of its three commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Command { Help, Version, Update, Check, Ports, Probe };

// How much an update or probe tells while it runs: only the result, the
// usual status texts and progress, or those and each request as it is sent.
enum class Verbosity { Quiet, Normal, Verbose };

// What `ports` does: list, or write or remove one COM<n> link.
enum class PortsAction { List, Map, Unmap };

// One port given with --port or --ports: COM<number>, or a device.
struct PortChoice {
  int32_t number = 1;
  std::string device;  // empty for COM<number>
  const char* option = "--port";  // where it was given
};

struct Options {
  Command command = Command::Help;
  // Release.
  std::string datPath;
  std::string emfDir;  // empty: the DAT file's directory
  // Target.
  int32_t port = 1;                  // COM<port>
  std::string portDevice;            // a device named instead of a COM port
  std::optional<int32_t> rack;       // 0 = the main rack
  std::optional<int32_t> slot;       // from 1
  // Settings; unset ones keep the windows program's values.
  std::optional<std::string> connectBaud;  // "auto" or a rate
  std::optional<std::string> updateBaud;
  std::optional<int32_t> parityIndex;      // 0 none, 1 odd, 2 even
  std::optional<int32_t> stopBitsIndex;    // 0 one, 1 two
  std::optional<int32_t> mtt;
  std::optional<int32_t> t1;
  std::optional<int32_t> eraseTimeout;
  std::optional<int32_t> verifyTimeout;
  // A whole line: every --port (in order), the ports of --ports, and the
  // targets of --plan. More than one port, --ports or --plan make a line.
  std::vector<PortChoice> ports;
  bool portsListGiven = false;  // --ports
  std::string planFile;
  int32_t jobs = 0;             // ports updated at once; 0: all of them
  bool stopOnFailure = false;
  // Not for users: this process runs one target of a line for the process
  // that started it (events and questions as JSON on standard output,
  // answers on standard input).
  bool lane = false;
  // Behaviour.
  bool yes = false;
  std::string passwordFile;
  bool json = false;
  std::string traceFile;
  std::string reportFile;
  Verbosity verbosity = Verbosity::Normal;
  // `ports`.
  PortsAction portsAction = PortsAction::List;
  int32_t mapNumber = 0;  // n of COM<n>
  std::string mapDevice;
};

struct ParseOutcome {
  int exitCode = 0;     // 0: parsed; else kExitUsage or kExitBadValue
  std::string message;  // what was wrong
  std::string helpText; // for Command::Help: the help of the command asked about
};

// Parses the arguments after the program name. "-h"/"--help" after any
// command, or "help [COMMAND]", asks for that command's help.
ParseOutcome ParseOptions(const std::vector<std::string>& args, Options& options);

// Applies one target setting given by its option name without the dashes
// ("dat", "port", "rack", "parity", ...), checked as on the command line, for
// a plan file's keys. Unknown names give kExitUsage.
ParseOutcome SetTargetOption(Options& options, const std::string& name, const std::string& value);

// Whether `options` name a whole line rather than one update.
bool IsLine(const Options& options);

// The help of the whole program.
std::string UsageText();

}  // namespace cli
