/*
 * Runs the program's main window: it builds the controls from the main template, binds them to
 * members, wires buttons, icons, lists and shortcuts to handlers, and fills the lists. Rack and
 * slot selections pass to services_ as they change, and a settings dialog created once edits the
 * settings_ object that services_ and engine_ were constructed with. Closing goes only through
 * closeEvent, which refuses while an update runs or closing is barred, and otherwise saves the
 * user's choices to the profile before ending the dialog.
 */
#include "update_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <optional>

#include "about_dlg.h"
#include "account/user_name.h"
#include "app_resources.h"
#include "artwork.h"
#include "clickable_picture.h"
#include "combo_items.h"
#include "engine/update_result.h"
#include "com_port_destinations.h"
#include "help_viewer.h"
#include "main_cues.h"
#include "main_template.h"
#include "native_path.h"
#include "serial/com_route.h"
#include "serial/port_diagnosis.h"
#include "serial_ports_dlg.h"
#include "settings_dlg.h"
#include "ui_state.h"

namespace ui {
namespace {

// The profile file is named after the executable.
std::string ProgramBaseName() {
  // completeBaseName drops only the last suffix: a program file app.v2.exe gives app.v2.
  return ToNativePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

std::string WorkingDirectory() {
  std::string dir = ToNativePath(QDir::currentPath());
  // A slash is added only when missing, so /home/u becomes /home/u/ while / stays /.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

CUpdateDlg::CUpdateDlg(const AppResources& resources, QWidget* parent)
    : QDialog(parent),
      resources_(resources),
      workDir_(WorkingDirectory()),
      services_(*this, descriptor_, settings_),
      engine_(services_, descriptor_, settings_),
      profile_(ProfileFilePath(ProgramBaseName())),
      userSection_(GetProfileUser(profile_, account::CurrentUserName())) {
  // The program's own window: a title bar with the window menu, minimise and
  // close, and a fixed frame.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Order matters: BindControls fills the member pointers that cues_ dereferences next and that
  // the handlers connected later use.
  controls_ = BuildDialog(*this, MainDialogTemplate());
  BindControls();
  cues_ = std::make_unique<MainWindowCues>(
      MainWindowCues::Controls{*datIcon_, *emfIcon_, *datFrame_, *emfFrame_, *animation_},
      descriptor_, resources_.animationFrames, [this] { return uiState_; });
  // One settings dialog lives as long as this window and edits settings_ in place; its pages are
  // rebuilt on each opening.
  settingsDlg_ = std::make_unique<CSettingsDlg>(settings_, this);
  setWindowIcon(AppIcon());
  ConnectCommands();
  // InitDialog comes after ConnectCommands, so any index change made while filling and selecting
  // the rack and slot lists reaches services_.
  InitDialog();
}

CUpdateDlg::~CUpdateDlg() = default;

void CUpdateDlg::BindControls() {
  emfFrame_ = controls_.As<QFrame>(idc::kEmfFrame);
  datFrame_ = controls_.As<QFrame>(idc::kDatFrame);
  help_ = controls_.As<QPushButton>(idc::kHelp);
  animation_ = controls_.As<QLabel>(idc::kAnimation);
  bytesLabel_ = controls_.As<QLabel>(idc::kBytesLabel);
  blocksLabel_ = controls_.As<QLabel>(idc::kBlocksLabel);
  bytes_ = controls_.As<QLabel>(idc::kBytes);
  blocks_ = controls_.As<QLabel>(idc::kBlocks);
  targetText_ = controls_.As<QLabel>(idc::kTargetText);
  statusLine_ = controls_.As<QLabel>(idc::kStatusLine);
  quit_ = controls_.As<QPushButton>(idc::kQuit);
  advanced_ = controls_.As<QCheckBox>(idc::kAdvanced);
  step3_ = controls_.As<QLabel>(idc::kStep3);
  step1_ = controls_.As<QLabel>(idc::kStep1);
  stepsGroup_ = controls_.As<QGroupBox>(idc::kStepsGroup);
  hint_ = controls_.As<QLabel>(idc::kHint);
  emfIcon_ = controls_.As<QLabel>(idc::kEmfIcon);
  datIcon_ = controls_.As<QLabel>(idc::kDatIcon);
  settingsButton_ = controls_.As<QPushButton>(idc::kSettings);
  step2_ = controls_.As<QLabel>(idc::kStep2);
  progress_ = controls_.As<QProgressBar>(idc::kProgress);
  slotLabel_ = controls_.As<QLabel>(idc::kSlotLabel);
  rackLabel_ = controls_.As<QLabel>(idc::kRackLabel);
  percent_ = controls_.As<QLabel>(idc::kPercent);
  comPortLabel_ = controls_.As<QLabel>(idc::kComPortLabel);
  slotList_ = controls_.As<QComboBox>(idc::kSlot);
  rackList_ = controls_.As<QComboBox>(idc::kRack);
  comPortList_ = controls_.As<QComboBox>(idc::kComPort);
  update_ = controls_.As<QPushButton>(idc::kUpdate);
}

void CUpdateDlg::ConnectCommands() {
  connect(update_, &QPushButton::clicked, this, &CUpdateDlg::OnUpdateClicked);
  connect(settingsButton_, &QPushButton::clicked, this, &CUpdateDlg::OnSettingsClicked);
  connect(advanced_, &QCheckBox::clicked, this, &CUpdateDlg::OnAdvancedClicked);
  // The casts require the controls at the two icon ids to be ClickablePicture widgets.
  connect(static_cast<ClickablePicture*>(datIcon_), &ClickablePicture::clicked, this,
          &CUpdateDlg::OnDatIconClicked);
  connect(static_cast<ClickablePicture*>(emfIcon_), &ClickablePicture::clicked, this,
          &CUpdateDlg::OnEmfIconClicked);
  connect(help_, &QPushButton::clicked, this, &CUpdateDlg::OnHelpRequested);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          &CUpdateDlg::OnHelpRequested);
  connect(quit_, &QPushButton::clicked, this, &CUpdateDlg::PostCloseRequest);
  connect(rackList_, &QComboBox::currentIndexChanged, this,
          [this](int index) { services_.SetRackIndex(index); });
  connect(slotList_, &QComboBox::currentIndexChanged, this,
          [this](int index) { services_.SetSlotIndex(index); });
}

void CUpdateDlg::InitDialog() {
  // The window menu of this platform belongs to the window manager: the
  // About item is offered on the window's own context menu instead.
  auto* about = new QAction(QString::fromUtf8(kAboutMenuText), this);
  connect(about, &QAction::triggered, this, &CUpdateDlg::OnAboutClicked);
  addAction(about);
  serialPortsAction_ = new QAction(QString::fromUtf8(kSerialPortsMenuText), this);
  connect(serialPortsAction_, &QAction::triggered, this, &CUpdateDlg::OnSerialPortsClicked);
  addAction(serialPortsAction_);
  // With this policy a right click on the window shows the actions added above as its menu.
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // The icons lie above their highlight frames, for painting and clicks.
  datIcon_->raise();
  emfIcon_->raise();

  AddItems(*comPortList_, kComPortItems);
  // The destinations object is given the port list only after its items are added.
  portDestinations_ = new ComPortDestinations(*comPortList_);
  AddItems(*rackList_, kRackItems);
  AddItems(*slotList_, kSlotItems);
  comPortList_->setCurrentIndex(0);
  rackList_->setCurrentIndex(0);
  slotList_->setCurrentIndex(0);

  LoadFirmwareFiles();
  ApplyAdvancedLayout();
}

bool CUpdateDlg::IsAdvanced() const { return advanced_->isChecked(); }

// exec blocks until the settings dialog closes; whatever it stores goes straight into settings_.
void CUpdateDlg::OnSettingsClicked() { settingsDlg_->exec(); }

void CUpdateDlg::OnAboutClicked() {
  CAboutDlg about(resources_.animationFrames, this);
  about.exec();
}

void CUpdateDlg::OnSerialPortsClicked() {
  CSerialPortsDlg dialog(comPortList_->count(), this);
  // These two connections tie the port list and the dialog in both directions only while the
  // dialog exists; Qt drops them when it is destroyed on return.
  connect(&dialog, &CSerialPortsDlg::mappingChanged, portDestinations_, &ComPortDestinations::Refresh);
  connect(portDestinations_, &ComPortDestinations::adaptersChanged, &dialog, &CSerialPortsDlg::Refresh);
  dialog.exec();
}

QString CUpdateDlg::PortFailureDetail(engine::UpdateResult result) const {
  const bool openFailed = result == engine::UpdateResult::kPortNotOpened;
  // Success and abort give no detail; an empty string also comes back when the diagnosis finds
  // nothing.
  if (result == engine::UpdateResult::kOk || result == engine::UpdateResult::kAborted) return {};
  // Port numbers count from 1: list index 2 diagnoses port 3.
  const int number = comPortList_->currentIndex() + 1;
  const std::optional<serial::PortDiagnosis> problem = serial::DiagnoseAfterFailure(number, openFailed);
  if (!problem) return {};
  return QString::fromStdString(serial::FailureDetail(serial::ComLabel(number), *problem, openFailed));
}

void CUpdateDlg::OnHelpRequested() { ShowHelp(kHelpContents); }

void CUpdateDlg::PostCloseRequest() {
  // Queued, so the close runs after the Quit click handler has returned to the event loop.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CUpdateDlg::closeEvent(QCloseEvent* event) {
  // The worker uses the window's members until its last message.
  if (!closeAllowed_ || IsUpdateRunning(uiState_)) {
    event->ignore();
    return;
  }
  // Saved only when the close is accepted; a refused close stores nothing.
  StoreUserSettings();
  QuitHelp();
  event->accept();
  done(QDialog::Rejected);
}

// Empty, so Esc, which QDialog routes to reject, leaves the window open; closing goes through
// closeEvent.
void CUpdateDlg::reject() {}

void CUpdateDlg::StoreUserSettings() {
  UserSettings s;
  s.Advanced = IsAdvanced() ? 1 : 0;
  s.ComPort = comPortList_->currentIndex();
  s.Rack = rackList_->currentIndex();
  s.Slot = slotList_->currentIndex();
  s.DATPath = descriptor_.DATPath;
  s.EMFDir = descriptor_.EMFDir;
  SaveUserSettings(profile_, userSection_, s);
}

// Read by closeEvent on every close attempt; while false, every close is ignored.
void CUpdateDlg::SetCloseAllowed(bool allowed) { closeAllowed_ = allowed; }

}  // namespace ui
