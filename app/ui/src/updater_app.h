// CUpdaterApp, the application object: prepares what the windows share, runs
// the main window modally and ends the program when it closes.
#pragma once

#include <QString>
#include <memory>

#include "app_resources.h"

class QApplication;

namespace ui {

class CUpdateDlg;

// Names the program to the desktop (its desktop entry, its version). The
// style and the colours are the desktop's own, from Qt's platform theme: a
// dark desktop gets a dark window.
void IntroduceToDesktop(QApplication& application);

class CUpdaterApp {
 public:
  // The program's name on the desktop, the cursors and the animation frames.
  explicit CUpdaterApp(QApplication& application);
  ~CUpdaterApp();
  CUpdaterApp(const CUpdaterApp&) = delete;
  CUpdaterApp& operator=(const CUpdaterApp&) = delete;

  // A release (a DAT file or the folder of its firmware.dat) for the main
  // window to open in Advanced mode once it shows.
  void OpenOnStart(const QString& releasePath) { releasePath_ = releasePath; }

  // Creates the main window, runs it until it closes and destroys it.
  // Returns the program's exit status.
  int Run();

  const AppResources& Resources() const { return resources_; }

  // The main window while it exists, for code that has no window of its own.
  CUpdateDlg* mainDialog = nullptr;

 private:
  AppResources resources_;
  QString releasePath_;
};

}  // namespace ui
