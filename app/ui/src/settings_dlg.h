// CSettingsDlg, "Tessaran Settings": the connection and time-out settings on
// two tabs, "Port" and "Timeout". The main window keeps one for the whole
// run and shows it modally; the pages exist only while it is open. Leaving a
// page and OK check the page's numbers against their ranges.
#pragma once

#include <QDialog>

#include "dialog_template.h"
#include "engine/connection_settings.h"

class QPushButton;
class QTabBar;

namespace ui {

class SettingsPage;
class CPortSettingsPage;
class CTimeoutSettingsPage;
class TabControl;

namespace idc {
inline constexpr int kSettingsTabs = 1090;
inline constexpr int kPagePlace = 1092;
inline constexpr int kDefault = 1084;
inline constexpr int kSettingsOk = 1;
inline constexpr int kSettingsCancel = 2;
}  // namespace idc

inline constexpr const char* kSettingsCaption = "Tessaran Settings";
inline constexpr int kPortTab = 0;
inline constexpr int kTimeoutTab = 1;

class CSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  // Works on `settings`, which must outlive the dialog.
  CSettingsDlg(engine::ConnectionSettings& settings, QWidget* parent);
  ~CSettingsDlg() override;

  engine::ConnectionSettings& Settings() const { return settings_; }

  // While the dialog is open: the tab shown and the pages (null when closed).
  int ShownTab() const { return shownTab_; }
  CPortSettingsPage* PortPage() const { return portPage_; }
  CTimeoutSettingsPage* TimeoutPage() const { return timeoutPage_; }
  SettingsPage* ShownPage() const;
  QTabBar& Tabs() const;
  QWidget* Control(int id) const { return controls_.Get(id); }

 public slots:
  // OK: checks the shown page, then stores both pages and closes.
  void accept() override;
  // Every way of closing ends here: the pages go.
  void done(int result) override;

 protected:
  // Opening: creates the pages and shows the settings.
  void showEvent(QShowEvent* event) override;
  // Alt with a letter, Shift or not: to the control that carries the
  // letter as its mnemonic on the page shown, or the button that does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open();
  void ShowPage(int tab);
  void OnTabChanged(int tab);
  void OnDefault();
  void OnHelp();
  void ChainFocus();
  // The control whose mnemonic is `letter`: a control of the page shown by
  // its label, or a button of the dialog; null if none.
  QWidget* MnemonicTarget(QChar letter) const;

  engine::ConnectionSettings& settings_;
  DialogControls controls_;
  TabControl* tabControl_ = nullptr;
  CPortSettingsPage* portPage_ = nullptr;
  CTimeoutSettingsPage* timeoutPage_ = nullptr;
  int shownTab_ = kPortTab;
};

}  // namespace ui
