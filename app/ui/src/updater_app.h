// CUpdaterApp, the application object: prepares what the windows share, runs
// the main window modally and ends the program when it closes.
#pragma once

#include <memory>

#include "app_resources.h"

class QApplication;

namespace ui {

class CUpdateDlg;

// The dialog colours: light grey (192, 192, 192) behind black text, on the
// style that draws the standard controls with their three-dimensional
// edges.
void ApplyDialogLook(QApplication& application);

class CUpdaterApp {
 public:
  // The dialog look, the cursors and the animation frames.
  explicit CUpdaterApp(QApplication& application);
  ~CUpdaterApp();
  CUpdaterApp(const CUpdaterApp&) = delete;
  CUpdaterApp& operator=(const CUpdaterApp&) = delete;

  // Creates the main window, runs it until it closes and destroys it.
  // Returns the program's exit status.
  int Run();

  const AppResources& Resources() const { return resources_; }

  // The main window while it exists, for code that has no window of its own.
  CUpdateDlg* mainDialog = nullptr;

 private:
  AppResources resources_;
};

}  // namespace ui
