// CUpdateDlg, the program's main window: the firmware files, the port, rack
// and slot, Update and Abort, the progress of a running update and its
// result. It is also the window the update engine works for: it owns the
// engine, the worker and the UpdateDlgServices through which they reach the
// window, and handles the worker's four messages as posted events.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "dialog_template.h"
#include "engine/connection_settings.h"
#include "engine/update_engine.h"
#include "engine/update_worker.h"
#include "firmware/firmware_descriptor.h"
#include "private_profile.h"
#include "ui_state.h"
#include "update_dlg_services.h"
#include "user_profile.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

struct AppResources;
class CSettingsDlg;
class ComPortDestinations;
class MainWindowCues;

class CUpdateDlg : public QDialog {
  Q_OBJECT

 public:
  // Reads the profile's user section (stamping the profile's version) and
  // initialises the window: the user's saved choices, the firmware files
  // and the first state.
  explicit CUpdateDlg(const AppResources& resources, QWidget* parent = nullptr);
  ~CUpdateDlg() override;

  // --- State and display ----------------------------------------------------
  void SetUiState(UiState state);
  UiState CurrentUiState() const { return uiState_; }
  void SetStatusText(const QString& text);
  // Sets the window's cursor (engine::kCursor...; any other shape shows the
  // arrow).
  void ShowCursorShape(int32_t shape);
  // One progress message: the bar, the counters, the percentage, the title.
  void ShowProgress(uint32_t records, int64_t bytes);
  // The update status dialog for a failed run (none for result 17).
  void ShowUpdateFailure(engine::UpdateResult result);

  // --- Commands -------------------------------------------------------------
  void OnUpdateClicked();
  // Checks the EMF set again before a run; refuses it with the file error.
  bool ReleaseStillWhole();
  // The About item of the window's menu: the About box, modally.
  void OnAboutClicked();
  // The Serial ports item of the window's menu: the adapters and the COM
  // port mappings, modally.
  void OnSerialPortsClicked();
  // Why the COM port failed a run, for the status dialog: empty when the
  // port was not the cause.
  QString PortFailureDetail(engine::UpdateResult result) const;
  QAction* SerialPortsAction() const { return serialPortsAction_; }
  ComPortDestinations& PortDestinations() { return *portDestinations_; }
  void OnAdvancedClicked();
  void OnDatIconClicked();
  void OnEmfIconClicked();
  // A release given to the program: a DAT file, or a folder with its
  // firmware.dat. Switches to Advanced mode and takes the file as the DAT
  // icon's dialog would, with the same checks and messages.
  void OpenRelease(const QString& path);

  // --- What the window owns -----------------------------------------------------
  firmware::FirmwareDescriptor& Descriptor() { return descriptor_; }
  engine::ConnectionSettings& Settings() { return settings_; }
  // What the engine and the worker are given to reach the window.
  engine::WindowServices& Services() { return services_; }
  engine::CUpdateEngine& Engine() { return engine_; }
  engine::UpdateWorker& Worker() { return worker_; }
  CSettingsDlg& SettingsDialog() { return *settingsDlg_; }
  const MainWindowCues& Cues() const { return *cues_; }
  const std::string& UserSection() const { return userSection_; }
  const std::string& WorkDir() const { return workDir_; }
  // A control by its template id.
  QWidget* Control(int id) const { return controls_.Get(id); }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape: swallowed, so it never closes the window.
  void reject() override;

 private:
  void BindControls();
  void ConnectCommands();
  void InitDialog();
  void LoadFirmwareFiles();
  void ApplyUserSettings(const UserSettings& settings);
  void ApplyAdvancedLayout();
  void ApplyRackSlotMode(bool indirect, bool relayout);
  void FillRackSlotLists(bool indirect);
  void SetReadyOrNotReady();
  // The state after a DAT file was taken (chosen: by the user, so missing
  // EMF files are asked for at once).
  void SetStateForDat(bool chosen);
  // The target field's tooltip: in basic mode without a whole release, where
  // the program looked for it.
  void ShowBasicLookup();
  void SetCountersIdle();
  void FocusHelpIfNone();
  void SetCloseAllowed(bool allowed);
  void StoreUserSettings();
  void OnUpdateFinished(engine::UpdateResult result);
  void OnSettingsClicked();
  void OnHelpRequested();
  // Posts a close request, as Quit and the answer No after a success do.
  void PostCloseRequest();
  bool IsAdvanced() const;

  const AppResources& resources_;
  std::unique_ptr<MainWindowCues> cues_;
  DialogControls controls_;

  // Controls.
  QFrame* emfFrame_ = nullptr;
  QFrame* datFrame_ = nullptr;
  QPushButton* help_ = nullptr;
  QLabel* animation_ = nullptr;
  QLabel* bytesLabel_ = nullptr;
  QLabel* blocksLabel_ = nullptr;
  QLabel* bytes_ = nullptr;
  QLabel* blocks_ = nullptr;
  QLabel* targetText_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QPushButton* quit_ = nullptr;
  QCheckBox* advanced_ = nullptr;
  QLabel* step3_ = nullptr;
  QLabel* step1_ = nullptr;
  QGroupBox* stepsGroup_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* emfIcon_ = nullptr;
  QLabel* datIcon_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QLabel* step2_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* slotLabel_ = nullptr;
  QLabel* rackLabel_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* comPortLabel_ = nullptr;
  QComboBox* slotList_ = nullptr;
  QComboBox* rackList_ = nullptr;
  QComboBox* comPortList_ = nullptr;
  QPushButton* update_ = nullptr;
  QAction* serialPortsAction_ = nullptr;
  // Where each COM Port item leads; owned by the list.
  ComPortDestinations* portDestinations_ = nullptr;

  UiState uiState_ = UiState::UiNotReady;
  bool rackSlotMode_ = true;
  std::string workDir_;
  firmware::FirmwareDescriptor descriptor_;
  engine::ConnectionSettings settings_;
  // Shown by Settings; it works on settings_.
  std::unique_ptr<CSettingsDlg> settingsDlg_;
  // Before the engine and the worker, which keep a reference to it.
  UpdateDlgServices services_;
  engine::CUpdateEngine engine_;
  PrivateProfile profile_;
  std::string userSection_;
  bool filesSelectable_ = false;
  bool closeAllowed_ = true;
  std::string savedAdvancedDatPath_;
  std::string savedAdvancedEmfDir_;
  // Last, so that it goes first: a worker still running is waited for while
  // everything it uses is there.
  engine::UpdateWorker worker_;

};

}  // namespace ui
