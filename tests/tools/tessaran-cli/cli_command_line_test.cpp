// tessaran-cli's command line as users type it: help on every command,
// --version, "--opt=value", unknown options and bad values, with their exit
// statuses; the parse in-process, the printed texts from the program itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_options.h"
#include "cli_process.h"
#include "exit_codes.h"
#include "tool_version.h"
#include "version_text.h"

namespace cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Each row is an argument list and the status ParseOptions must return. The command column is read
// only for status 0, so failing rows leave it value-initialised. The rows show that -h wins over a
// later unknown option, while --version after a command is a usage error.
TEST(CliCommandLine, EachCommandLineParsesToItsCommandOrStatus) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    cli::Command command;  // when parsed
  } cases[] = {
      {{"--help"}, 0, cli::Command::Help},
      {{"-h"}, 0, cli::Command::Help},
      {{"help"}, 0, cli::Command::Help},
      {{"help", "update"}, 0, cli::Command::Help},
      {{"update", "--help"}, 0, cli::Command::Help},
      {{"update", "-h", "--bogus"}, 0, cli::Command::Help},
      {{"check", "-h"}, 0, cli::Command::Help},
      {{"ports", "--help"}, 0, cli::Command::Help},
      {{"ports", "list", "-h"}, 0, cli::Command::Help},
      {{"ports", "map", "--help"}, 0, cli::Command::Help},
      {{"ports", "unmap", "-h"}, 0, cli::Command::Help},
      {{"probe", "--help"}, 0, cli::Command::Help},
      {{"--version"}, 0, cli::Command::Version},
      {{"update", "--dat=f.dat", "--port=4"}, 0, cli::Command::Update},
      {{"update", "--dat", "f.dat", "--dat", "g.dat"}, 0, cli::Command::Update},
      {{"check", "--dat=f.dat", "--json"}, 0, cli::Command::Check},
      {{"probe"}, 0, cli::Command::Probe},
      {{"probe", "--port=COM2", "-q"}, 0, cli::Command::Probe},
      {{"ports", "list", "--json"}, 0, cli::Command::Ports},
      {{"ports", "map", "COM3", "/dev/ttyUSB0", "--json"}, 0, cli::Command::Ports},
      {{"update"}, cli::kExitUsage, {}},
      {{"update", "--dat="}, cli::kExitUsage, {}},
      {{"update", "--dat", "f.dat", "extra"}, cli::kExitUsage, {}},
      {{"update", "--dat", "f.dat", "-v", "-q"}, cli::kExitUsage, {}},
      {{"update", "--dat", "f.dat", "--json=yes-please"}, cli::kExitUsage, {}},
      {{"check", "--dat", "f.dat", "-v"}, cli::kExitUsage, {}},
      {{"check", "--dat", "f.dat", "--version"}, cli::kExitUsage, {}},
      {{"--port=4"}, cli::kExitUsage, {}},
      {{"ports", "map"}, cli::kExitUsage, {}},
      {{"ports", "list", "extra"}, cli::kExitUsage, {}},
      {{"update", "--dat=f.dat", "--port=0"}, cli::kExitBadValue, {}},
      {{"update", "--dat=f.dat", "--parity=mark"}, cli::kExitBadValue, {}},
      {{"probe", "--stop-bits=3"}, cli::kExitBadValue, {}},
      {{"probe", "--t1=soon"}, cli::kExitBadValue, {}},
      {{"update", "--dat", "f.dat", "--update-baud", "fast"}, cli::kExitBadValue, {}},
      {{"ports", "unmap", "LPT1"}, cli::kExitBadValue, {}},
  };
  // The arguments are joined into one line for SCOPED_TRACE, so a failing row names its command
  // line.
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    cli::Options o;
    const cli::ParseOutcome outcome = cli::ParseOptions(c.args, o);
    // The parser's message is streamed on a mismatch to show why.
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.message;
    // Every failing parse must carry a message. Options is not inspected then.
    if (c.exitCode != 0) {
      EXPECT_FALSE(outcome.message.empty());
      continue;
    }
    EXPECT_EQ(o.command, c.command);
    // Help text is filled exactly when the command is Help, and empty for every other parsed
    // command.
    EXPECT_EQ(outcome.helpText.empty(), c.command != cli::Command::Help);
  }
}

// The same options given as --opt=value and as separate words must fill Options identically, and
// -v and --verbose must mean the same.
TEST(CliCommandLine, JoinedAndSeparateValuesAreTheSame) {
  cli::Options joined, separate;
  ASSERT_EQ(cli::ParseOptions({"update", "--dat=a.dat", "--port=COM4", "--parity=odd", "--stop-bits=2",
                               "--t1=-1", "--password-file=pw", "--report=r.json", "-v"},
                              joined)
                .exitCode,
            0);
  ASSERT_EQ(cli::ParseOptions({"update", "--dat", "a.dat", "--port", "COM4", "--parity", "odd", "--stop-bits",
                               "2", "--t1", "-1", "--password-file", "pw", "--report", "r.json", "--verbose"},
                              separate)
                .exitCode,
            0);
  for (const cli::Options* o : {&joined, &separate}) {
    EXPECT_EQ(o->datPath, "a.dat");
    // --port=COM4 is stored as the number 4.
    EXPECT_EQ(o->port, 4);
    // Parity odd is expected as index 1, and two stop bits also as index 1.
    EXPECT_EQ(o->parityIndex, 1);
    EXPECT_EQ(o->stopBitsIndex, 1);
    EXPECT_EQ(o->t1, -1);  // a negative value is a value, left to the range check
    EXPECT_EQ(o->passwordFile, "pw");
    EXPECT_EQ(o->reportFile, "r.json");
    EXPECT_EQ(o->verbosity, cli::Verbosity::Verbose);
  }
  cli::Options quiet;
  ASSERT_EQ(cli::ParseOptions({"probe", "-q"}, quiet).exitCode, 0);
  EXPECT_EQ(quiet.verbosity, cli::Verbosity::Quiet);
  // An update parse is expected to leave portsAction at List.
  EXPECT_EQ(joined.portsAction, cli::PortsAction::List);
}

// Unknown options, and flags given a value with "=", are usage errors. The message must not repeat
// the value after "=", so a mistyped password option cannot print the password.
TEST(CliCommandLine, ValuesJoinedToWordsItCannotUseAreNeverShown) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"update", "--dat", "f.dat", "--pasword=S3CRET"},
           {"update", "--dat", "f.dat", "--json=S3CRET"},
           {"update", "--dat", "f.dat", "--yes=S3CRET"},
           {"--pass=S3CRET", "update"},
           {"probe", "-q=S3CRET"},
       }) {
    cli::Options o;
    const cli::ParseOutcome outcome = cli::ParseOptions(args, o);
    // args.back() is streamed so a failure names its row.
    EXPECT_EQ(outcome.exitCode, cli::kExitUsage) << args.back();
    EXPECT_THAT(outcome.message, Not(HasSubstr("S3CRET")));
  }
}

// Unlike the parse tests, this runs the built program. Each help must exit 0, write nothing on
// stderr and contain every listed phrase on stdout.
TEST(CliCommandLine, HelpOfEachCommandIsPrintedWithItsOptions) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> shows;
  } cases[] = {
      {{"--help"}, {"Usage: tessaran-cli [OPTIONS]", "update", "check", "ports", "probe", "--version", "Exit status"}},
      {{"update", "--help"},
       {"Usage: tessaran-cli update", "--dat FILE", "--port PORT", "--parity none|odd|even", "--password-file FILE",
        "--yes", "-v,--verbose", "-q,--quiet", "SIGTERM", "69 release not valid"}},
      {{"check", "-h"}, {"Usage: tessaran-cli check", "--emf-dir DIR", "--json"}},
      {{"help", "probe"}, {"Usage: tessaran-cli probe", "--connect-baud auto|RATE", "ChangePrivilegeLevel 255"}},
      {{"ports", "map", "-h"}, {"Usage: tessaran-cli ports map", "COM<N>", "DEVICE"}},
  };
  for (const auto& c : cases) {
    const ProcessOutcome o = RunCli(c.args);
    EXPECT_EQ(o.exitCode, 0) << c.args[0];
    EXPECT_EQ(o.err, "");
    for (const std::string& text : c.shows) EXPECT_THAT(o.out, HasSubstr(text)) << c.args[0];
  }
  // check's help must not list --port, which update's help shows.
  const ProcessOutcome check = RunCli({"check", "--help"});
  EXPECT_THAT(check.out, Not(HasSubstr("--port"))) << "only the options the command takes";
}

TEST(CliCommandLine, VersionNamesTheProgramAndTheLibraryItRunsWith) {
  const ProcessOutcome o = RunCli({"--version"});
  EXPECT_EQ(o.exitCode, 0);
  // The first line is the program name and tools::kToolVersion.
  EXPECT_THAT(o.out, StartsWith(std::string("tessaran-cli ") + tools::kToolVersion + "\n"));
  // The test links the same libzvp as the program.
  EXPECT_THAT(o.out, HasSubstr(std::string("\nlibzvp ") + tools::kToolVersion + " ("));

  EXPECT_EQ(cli::LibraryFileVersion("/usr/lib/x86_64-linux-gnu/libzvp.so.2.0.0.2"), "2.0.0.2");
  EXPECT_EQ(cli::LibraryFileVersion("libzvp.so.0"), "");
  EXPECT_EQ(cli::LibraryFileVersion("/opt/lib/libzvp.so"), "");
}

// A usage error prints nothing on stdout. Stderr names the option with its value shown as "...",
// then points to per-command help.
TEST(CliCommandLine, AUsageErrorNamesTheFaultAndWhereHelpIs) {
  const ProcessOutcome o = RunCli({"update", "--dat", "f.dat", "--port=4", "--colour=red"});
  EXPECT_EQ(o.exitCode, cli::kExitUsage);
  EXPECT_EQ(o.out, "");
  EXPECT_THAT(o.err, StartsWith("tessaran-cli: unknown option: --colour=...\n"));
  EXPECT_THAT(o.err, HasSubstr("tessaran-cli COMMAND --help"));
  // A bad choice exits with kExitBadValue instead and quotes the rejected value.
  const ProcessOutcome bad = RunCli({"probe", "--parity=mark"});
  EXPECT_EQ(bad.exitCode, cli::kExitBadValue);
  EXPECT_THAT(bad.err, HasSubstr("--parity: not one of the choices: mark"));
}

}  // namespace
}  // namespace cli_test
