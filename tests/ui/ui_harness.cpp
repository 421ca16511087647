/*
 * Gives the window tests their shared helpers. Sandbox moves the process into a fresh temporary
 * directory and points XDG_CONFIG_HOME into it for its lifetime, then reads or writes the current
 * user's profile section through the ui profile functions. WriteRelease turns test options into a
 * release plan and hands it to the release generator. ModalAnswerer polls on a timer for the
 * active modal widget and gives each new one to the next queued step, closing any that stays up
 * without one. The rest read control texts, build desktop palettes, share loaded resources and
 * pump the event loop until a condition holds.
 */
#include "ui_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "account/user_name.h"
#include "help_viewer.h"
#include "private_profile.h"
#include "release_writer.h"
#include "update_dlg.h"

namespace ui_test {
namespace {

// Interval of the answerer's poll timer in milliseconds; multiplied by kUnexpectedTicks it gives
// how long an unanswered modal window may stay open.
constexpr int kPollMs = 5;
// About five seconds of polls before an unhandled modal window is closed.
constexpr int kUnexpectedTicks = 1000;

// completeBaseName drops only the last suffix of the running test binary's file name; ProfilePath
// hands the result to ui::ProfileFilePath.
std::string TestProgramBase() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

}  // namespace

// The old directory and the variable's state are saved before anything changes, so the destructor
// can restore them; hadConfig_ tells an unset variable apart from one set to an empty value.
Sandbox::Sandbox() {
  oldDir_ = QDir::currentPath();
  hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  oldConfig_ = qgetenv("XDG_CONFIG_HOME");
  QDir(root_.path()).mkpath(QStringLiteral("work"));
  QDir(root_.path()).mkpath(QStringLiteral("config"));
  // The directories must exist before the process moves into work/ and before the variable names
  // config/.
  QDir::setCurrent(root_.path() + QStringLiteral("/work"));
  qputenv("XDG_CONFIG_HOME", (root_.path() + QStringLiteral("/config")).toUtf8());
}

// The directory is restored first so that, when root_ is destroyed after this body and removes the
// temporary tree, the process no longer works inside it.
Sandbox::~Sandbox() {
  QDir::setCurrent(oldDir_);
  if (hadConfig_) {
    qputenv("XDG_CONFIG_HOME", oldConfig_);
  } else {
    // The variable is removed rather than set empty when it was absent, matching the state before
    // the constructor ran.
    qunsetenv("XDG_CONFIG_HOME");
  }
}

// Work ends in a slash so callers can append a file name directly, as in Work() + "firmware.dat";
// ConfigHome and MakeDir do not.
std::string Sandbox::Work() const { return root_.path().toStdString() + "/work/"; }
std::string Sandbox::ConfigHome() const { return root_.path().toStdString() + "/config"; }
std::string Sandbox::ProfilePath() const { return ui::ProfileFilePath(TestProgramBase()); }

// The directory is made under the temporary root, beside work/ and config/ rather than inside
// work/; mkpath also creates missing parents and succeeds when the directory already exists, and
// its result is not checked.
std::string Sandbox::MakeDir(const std::string& name) const {
  const std::string dir = root_.path().toStdString() + "/" + name;
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

// Each call builds its own PrivateProfile from ProfilePath() and looks up the section for the name
// account::CurrentUserName returns.
std::string Sandbox::UserSection() const {
  ui::PrivateProfile profile(ProfilePath());
  return ui::GetProfileUser(profile, account::CurrentUserName());
}

// The section is looked up the same way as in UserSection, so a later LoadUser reads from the
// section this call writes.
void Sandbox::SaveUser(const ui::UserSettings& settings) const {
  ui::PrivateProfile profile(ProfilePath());
  const std::string section = ui::GetProfileUser(profile, account::CurrentUserName());
  ui::SaveUserSettings(profile, section, settings);
}

// UserSection opens a second profile object of its own; the section name it returns is then used
// with this one.
ui::UserSettings Sandbox::LoadUser() const {
  ui::PrivateProfile profile(ProfilePath());
  return ui::LoadUserSettings(profile, UserSection());
}

// Only Advanced is set; every other field keeps the default of a newly built UserSettings.
ui::UserSettings BasicMode() {
  ui::UserSettings s;
  s.Advanced = 0;
  return s;
}

ui::UserSettings AdvancedWith(const std::string& dat, const std::string& emfDir) {
  ui::UserSettings s;
  s.Advanced = 1;
  s.DATPath = dat;
  s.EMFDir = emfDir;
  return s;
}

// Copies the test options into a releasegen::ReleasePlan; recordSizes gets a one-element list
// holding recordSize. When the writer fails, a warning is logged and an empty string is returned,
// so a caller that ignores the result goes on without a release.
std::string WriteRelease(const std::string& dir, const ReleaseOptions& options) {
  releasegen::ReleasePlan plan;
  plan.outDir = dir;
  plan.dat.buildId = options.buildId;
  plan.dat.target = options.target;
  plan.dat.keys = options.keys;
  plan.emfCount = options.emfs;
  plan.recordCount = options.records;
  plan.recordSizes = {options.recordSize};
  plan.faults = options.faults;
  std::string error;
  if (releasegen::WriteRelease(plan, error) != 0) {
    qWarning("release not written: %s", error.c_str());
    return {};
  }
  // With writeEmfs false, the full release is written first and then the image files numbered 1
  // through emfs are deleted, leaving only the DAT file; with emfs = 2 the names for 1 and 2 are
  // removed.
  if (!options.writeEmfs) {
    for (int i = 1; i <= options.emfs; ++i) {
      QFile::remove(QString::fromStdString(dir + "/" + releasegen::EmfFileName(plan.emfNamePattern, i)));
    }
  }
  // The path is built from plan.datName as it stands after the writer has run.
  return dir + "/" + plan.datName;
}

// Polling starts as soon as the object exists, but the timer fires only while this thread
// processes events: inside WaitFor or inside a modal window's own event loop.
ModalAnswerer::ModalAnswerer() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(kPollMs);
}

ModalAnswerer::~ModalAnswerer() { timer_.stop(); }

// Steps are kept in order and taken from the front, one per newly active modal window; returning
// *this lets calls be chained.
ModalAnswerer& ModalAnswerer::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

// The window is recorded before anything is checked, so it appears in Boxes even when it is not a
// message box or lacks the requested button; in that case its title goes to Unexpected and the
// window is closed instead of being answered.
ModalAnswerer& ModalAnswerer::ThenAnswer(QMessageBox::StandardButton button) {
  return Then([this, button](QWidget* modal) {
    Record(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr || box->button(button) == nullptr) {
      unexpected_ << modal->windowTitle();
      modal->close();
      return;
    }
    box->button(button)->click();
  });
}

// Caption and owner are taken from any widget; text, detail, icon and buttons only from a
// QMessageBox, so other windows keep the SeenBox defaults.
void ModalAnswerer::Record(QWidget* modal) {
  SeenBox seen;
  seen.caption = modal->windowTitle();
  seen.owner = modal->parentWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.text = box->text();
    seen.detail = box->detailedText();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
  }
  boxes_.push_back(seen);
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // With no visible modal window the wait counter is cleared, so the count of unanswered polls
  // starts over for the next window.
  if (modal == nullptr || !modal->isVisible()) {
    waiting_ = nullptr;
    waitedTicks_ = 0;
    return;
  }
  // A step is used only for a modal window other than the last one given a step, so a window that
  // stays up after its step does not take the next step; previous_ becomes null when that window
  // is deleted.
  if (modal != previous_ && !steps_.empty()) {
    previous_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // Run apart from this poll, so a step that opens a modal window of its
    // own does not keep the polls from handling it.
    QMetaObject::invokeMethod(
        modal, [step = std::move(step), modal] { step(modal); }, Qt::QueuedConnection);
    return;
  }
  // A window without a step, or one that stays up after its step.
  if (modal != waiting_) {
    // A new window without a step starts its own count of polls from zero.
    waiting_ = modal;
    waitedTicks_ = 0;
  } else if (++waitedTicks_ > kUnexpectedTicks) {
    Record(modal);
    unexpected_ << modal->windowTitle();
    modal->close();
    waiting_ = nullptr;
  }
}

// The two-colour QPalette constructor takes the button and window colours and derives the other
// roles from them; the text and base roles are then set explicitly.
QPalette LightDesktopPalette() {
  QPalette p(QColor(0xEF, 0xEF, 0xEF), QColor(0xF6, 0xF6, 0xF6));
  p.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::ButtonText, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::Base, Qt::white);
  return p;
}

// Besides the dark base colours, the three main text roles get their own colour in the Disabled
// group, so disabled controls are drawn differently from enabled ones.
QPalette DarkDesktopPalette() {
  const QColor text(0xEE, 0xEE, 0xEE);
  QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x2B, 0x2B, 0x2B));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                   QPalette::BrightText, QPalette::ToolTipText}) {
    p.setColor(role, text);
  }
  p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::AlternateBase, QColor(0x2B, 0x2B, 0x2B));
  p.setColor(QPalette::ToolTipBase, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xD6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  }
  return p;
}

// qobject_cast yields null for a null control as well, so a null pointer also gives an empty
// string.
QString TextOf(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return QString();
}

QString TextOf(const ui::CUpdateDlg& dlg, int id) { return TextOf(dlg.Control(id)); }

// The list must not be null; entries are read by index from 0 to count() - 1.
QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// A function-local static is built on the first call only and is then shared by every test in the
// program until it exits.
const ui::AppResources& Resources() {
  static const ui::AppResources resources = ui::LoadAppResources();
  return resources;
}

// Without a help browser the result is empty. Otherwise the text block under a point just inside
// the top-left corner of the view is returned, which is the first line visible at the current
// scroll position.
QString HelpTopLine() {
  QTextBrowser* browser = ui::HelpBrowser();
  if (browser == nullptr) return QString();
  return browser->cursorForPosition(QPoint(4, 4)).block().text();
}

// done is checked before the deadline, so a condition that already holds returns true even with a
// timeout of zero. Each round processes events for up to 10 ms and then sleeps 1 ms, and it is
// these rounds that let the answerer's timer fire.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(1);
  }
  return true;
}

}  // namespace ui_test
