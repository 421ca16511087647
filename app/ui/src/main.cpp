// tessaran: the firmware update program.
#include <QApplication>
#include <cstdio>

#include "command_line.h"
#include "updater_app.h"

namespace {

QStringList RawArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Prints what --help and --version ask for; false when the window is wanted.
bool AnswerWithoutWindow(const ui::CommandLine& line) {
  if (line.action == ui::CommandLine::Action::Help) {
    std::fputs(ui::HelpText().toLocal8Bit().constData(), stdout);
    return true;
  }
  if (line.action == ui::CommandLine::Action::Version) {
    std::fputs(ui::VersionText().toLocal8Bit().constData(), stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Before QApplication, so that --help and --version need no display.
  if (AnswerWithoutWindow(ui::ParseCommandLine(RawArguments(argc, argv)))) return 0;

  QApplication application(argc, argv);
  // What is left once Qt has taken its own options.
  const ui::CommandLine line = ui::ParseCommandLine(QApplication::arguments());
  if (AnswerWithoutWindow(line)) return 0;
  if (line.action == ui::CommandLine::Action::Error) {
    std::fprintf(stderr, "tessaran: %s\n\n%s", line.error.toLocal8Bit().constData(),
                 ui::HelpText().toLocal8Bit().constData());
    return ui::kExitUsage;
  }
  ui::CUpdaterApp updater(application);
  if (!line.releasePath.isEmpty()) updater.OpenOnStart(line.releasePath);
  return updater.Run();
}
