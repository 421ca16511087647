// tessaran: the firmware update program.
#include <QApplication>

#include "updater_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ui::CUpdaterApp updater(application);
  return updater.Run();
}
