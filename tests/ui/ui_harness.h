// What the window tests share: a sandbox for the working directory and the
// profile file, generated firmware releases, and an answerer that handles
// the modal windows the code under test opens.
#pragma once

#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_resources.h"
#include "release_plan.h"
#include "user_profile.h"

class QComboBox;
class QWidget;

namespace ui {
class CUpdateDlg;
}

namespace ui_test {

// A temporary working directory and profile home for one test: the process
// works in `Work()` and $XDG_CONFIG_HOME points at `ConfigHome()` while it
// lives.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string Work() const;        // with a trailing '/'
  std::string ConfigHome() const;
  std::string ProfilePath() const;  // the profile file the windows use
  // A new directory inside the sandbox.
  std::string MakeDir(const std::string& name) const;

  // Writes the user's section (and the version stamp) before a window reads it.
  void SaveUser(const ui::UserSettings& settings) const;
  ui::UserSettings LoadUser() const;
  // The section name the windows use for the current user.
  std::string UserSection() const;

 private:
  QTemporaryDir root_;
  QString oldDir_;
  QByteArray oldConfig_;
  bool hadConfig_ = false;
};

// The user's saved choices that open the main window in Basic mode; the
// rest as on a first run.
ui::UserSettings BasicMode();
// The same in Advanced mode with the given DAT file and EMF directory.
ui::UserSettings AdvancedWith(const std::string& dat, const std::string& emfDir);

// A release with `emfs` EMF files of `records` records each (identification
// and end records included) in `dir`. Returns the DAT file's path.
struct ReleaseOptions {
  int emfs = 1;
  int records = 6;
  uint32_t recordSize = 64;
  std::string buildId = "DEMO-1.00";
  std::string target = "ZVPSIM";
  std::vector<std::pair<std::string, std::string>> keys{};  // extra DAT keys
  bool writeEmfs = true;
  std::vector<std::pair<int32_t, releasegen::EmfFault>> faults{};
};
std::string WriteRelease(const std::string& dir, const ReleaseOptions& options = {});

// A message box as it was shown.
struct SeenBox {
  QString caption;
  QString text;
  QString detail;  // the box's detailed text, if any
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QWidget* owner = nullptr;
};

// Handles modal windows in turn: each step gets the next modal window that
// becomes active, different from the one the step before handled. A modal
// window left without a step for too long is recorded as unexpected and
// closed, so a test fails instead of hanging.
class ModalAnswerer {
 public:
  using Step = std::function<void(QWidget* modal)>;

  ModalAnswerer();
  ~ModalAnswerer();

  ModalAnswerer& Then(Step step);
  // Records the message box and presses `button`.
  ModalAnswerer& ThenAnswer(QMessageBox::StandardButton button);

  const std::vector<SeenBox>& Boxes() const { return boxes_; }
  // Titles of the modal windows that had no step.
  const QStringList& Unexpected() const { return unexpected_; }
  bool AllStepsDone() const { return steps_.empty(); }

  // Records a message box.
  void Record(QWidget* modal);

 private:
  void Poll();

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> previous_;
  QPointer<QWidget> waiting_;
  int waitedTicks_ = 0;
  std::vector<SeenBox> boxes_;
  QStringList unexpected_;
};

// The palettes a light and a dark desktop theme hand the program.
QPalette LightDesktopPalette();
QPalette DarkDesktopPalette();

// The text a control shows: a label's or a button's text, a group box's
// title; empty for any other control.
QString TextOf(const QWidget* control);
// The same for the main window's control with template id `id`.
QString TextOf(const ui::CUpdateDlg& dlg, int id);
// A drop-down list's entries, in order.
QStringList Items(const QComboBox* list);

// Loads the cursors and frames once for the whole test program.
const ui::AppResources& Resources();

// The line at the top of the help window's view: the heading of the topic
// it was opened at. Empty without a help window.
QString HelpTopLine();

// Runs the event loop until `done` holds or `timeoutMs` pass; true if it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace ui_test
