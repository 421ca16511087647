// tessaran-cli: the headless front end of the update engine.
#include <cstdio>
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "exit_codes.h"
#include "line_command.h"
#include "ports_command.h"
#include "probe_command.h"
#include "run_signals.h"
#include "update_command.h"
#include "version_text.h"

int main(int argc, char** argv) {
  cli::IgnoreBrokenPipes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::Options options;
  const cli::ParseOutcome parsed = cli::ParseOptions(args, options);
  // A parse failure prints its message and the hint on stderr and returns the parser's own exit
  // code; help and version come back as commands.
  if (parsed.exitCode != 0) {
    std::fprintf(stderr, "tessaran-cli: %s\nRun 'tessaran-cli --help' or 'tessaran-cli COMMAND --help' for the options.\n",
                 parsed.message.c_str());
    return parsed.exitCode;
  }
  switch (options.command) {
    case cli::Command::Help: std::printf("%s", parsed.helpText.c_str()); return cli::kExitOk;
    case cli::Command::Version: std::printf("%s", cli::VersionText().c_str()); return cli::kExitOk;
    case cli::Command::Check: return cli::RunCheck(options.datPath, options.emfDir, options.json);
    case cli::Command::Ports: return cli::RunPorts(options);
    // `update` runs a whole line when IsLine says so, otherwise a single update.
    case cli::Command::Update: return cli::IsLine(options) ? cli::RunLine(options) : cli::RunUpdate(options);
    case cli::Command::Probe: return cli::RunProbe(options);
  }
  // Reached only for a command value that no case handles.
  return cli::kExitUsage;
}
