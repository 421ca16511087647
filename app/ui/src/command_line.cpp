/*
 * Turns the program's arguments into one action, plus an optional release path for a plain run,
 * and supplies the texts printed for help and version. ParseCommandLine registers -h/--help,
 * -v/--version and one positional argument, parses the line, then picks the outcome by priority:
 * help, then version, then a parse error, then too many arguments, then the path.
 */
#include "command_line.h"

#include <QCommandLineParser>

#include "program_version.h"

namespace ui {
namespace {

constexpr const char* kReleaseArgument = "DAT-FILE | RELEASE-FOLDER";

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-reverse" is one unknown word, never -r -e -v ... with a -v in it.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QString::fromUtf8(kReleaseArgument), QString());
  // The parse result is held back rather than acted on at once, so a set --help or --version takes
  // priority over a parse error.
  const bool understood = parser.parse(arguments);

  // Starts as Run with no path, which is what a line holding only the program's name returns.
  CommandLine line;
  if (parser.isSet(help)) {
    line.action = CommandLine::Action::Help;
  } else if (parser.isSet(version)) {
    line.action = CommandLine::Action::Version;
  } else if (!understood) {
    line.action = CommandLine::Action::Error;
    line.error = parser.errorText();
  } else if (parser.positionalArguments().size() > 1) {
    line.action = CommandLine::Action::Error;
    line.error = QStringLiteral("one release at a time: a DAT file or the folder that holds it");
  } else if (parser.positionalArguments().size() == 1) {
    line.releasePath = parser.positionalArguments().front();
    if (line.releasePath.isEmpty()) {
      line.action = CommandLine::Action::Error;
      line.error = QStringLiteral("the release's path is empty");
    }
  }
  return line;
}

QString HelpText() {
  return QStringLiteral(
      "Usage: tessaran [DAT-FILE | RELEASE-FOLDER]\n"
      "       tessaran --help | --version\n"
      "\n"
      "Updates the FLASH firmware of a programmable controller over a serial line.\n"
      "\n"
      "Given a release's DAT file, or the folder that holds its firmware.dat, the\n"
      "window opens in Advanced mode on that release, with the same checks and\n"
      "messages as when it is chosen with the DAT icon. Without one, the window\n"
      "opens as it was left: in basic mode it uses firmware.dat in the folder the\n"
      "program was started in.\n"
      "\n"
      "  -h, --help     show this text and exit\n"
      "  -v, --version  show the program's version and exit\n");
}

QString VersionText() {
  // kProgramVersion is read as UTF-8 and put after the program's name, ending in a newline.
  return QStringLiteral("tessaran %1\n").arg(QString::fromUtf8(kProgramVersion));
}

}  // namespace ui
