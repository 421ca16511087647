// The program's command line: tessaran [DAT-FILE | RELEASE-FOLDER], or
// --help / --version, which print and end the program before any window.
#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Exit status for a command line that cannot be understood.
inline constexpr int kExitUsage = 64;

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  // The release to open in Advanced mode; empty for none.
  QString releasePath;
  // What is wrong, for Action::Error.
  QString error;
};

// Reads the arguments, the program's name first. Options Qt itself takes
// (-platform and the like) are errors here: parse what QApplication leaves,
// or use this before it exists only to spot --help and --version.
CommandLine ParseCommandLine(const QStringList& arguments);

QString HelpText();
QString VersionText();

}  // namespace ui
