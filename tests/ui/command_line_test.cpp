// The windows program's command line: a release to open, --help and
// --version, and what it refuses.
#include <gtest/gtest.h>

#include "command_line.h"
#include "program_version.h"

using ui::CommandLine;
using Action = ui::CommandLine::Action;

namespace {

// release is the releasePath expected, or "" where none is expected.
struct Case {
  const char* name;
  QStringList arguments;  // after the program's name
  Action action;
  const char* release;
};

// Prepends the program's own name as argv[0].
CommandLine Parse(const QStringList& arguments) {
  return ui::ParseCommandLine(QStringList{QStringLiteral("tessaran")} + arguments);
}

// At most one non-empty path is accepted. "--" ends the options, so "-v.dat" becomes the path.
// --help beats both a release and an unknown option. A single-dash word such as -reverse is an
// error and is not split into letters.
TEST(CommandLine, ReadsReleaseHelpAndVersion) {
  const Case cases[] = {
      {"nothing", {}, Action::Run, ""},
      {"a DAT file", {"/media/usb/rel/firmware.dat"}, Action::Run, "/media/usb/rel/firmware.dat"},
      {"a folder", {"rel"}, Action::Run, "rel"},
      {"a name like an option, after --", {"--", "-v.dat"}, Action::Run, "-v.dat"},
      {"--help", {"--help"}, Action::Help, ""},
      {"-h", {"-h"}, Action::Help, ""},
      {"--help wins over a release", {"rel", "--help"}, Action::Help, ""},
      {"--help wins over an unknown option", {"--bogus", "--help"}, Action::Help, ""},
      {"--version", {"--version"}, Action::Version, ""},
      {"-v", {"-v"}, Action::Version, ""},
      // Qt's own options before QApplication took them: not a -v inside.
      {"a Qt option is one word", {"-reverse"}, Action::Error, ""},
      {"an unknown option", {"--bogus"}, Action::Error, ""},
      {"two releases", {"a.dat", "b.dat"}, Action::Error, ""},
      {"an empty path", {""}, Action::Error, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.releasePath.toStdString(), c.release);
    // An error message is present exactly when the action is Error.
    EXPECT_EQ(line.error.isEmpty(), c.action != Action::Error) << line.error.toStdString();
  }
}

TEST(CommandLine, TextsNameTheReleaseArgumentAndTheVersion) {
  // VersionText is "tessaran ", the version and a newline.
  EXPECT_EQ(ui::VersionText().toStdString(), std::string("tessaran ") + ui::kProgramVersion + "\n");
  EXPECT_STREQ(ui::kProgramVersion, "2.0.0.2");
  const std::string help = ui::HelpText().toStdString();
  EXPECT_NE(help.find("Usage: tessaran [DAT-FILE | RELEASE-FOLDER]"), std::string::npos);
  // The help text must mention both options and the Advanced section.
  for (const char* option : {"--help", "--version", "Advanced"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
