// The two pages of the settings dialog: "Port Settings" (baud rates, parity,
// stop bits, modem turnaround time) and "Timeout Settings" (ZVP T1, checksum
// verify, FLASH erase and erase sync delay). Each page shows the settings in
// its controls, checks and stores its numeric fields, restores its defaults
// and stores everything on OK.
#pragma once

#include <QWidget>
#include <span>

#include "dialog_template.h"
#include "engine/connection_settings.h"
#include "engine/setting_ranges.h"

class QComboBox;
class QLineEdit;

namespace ui {

namespace idc {
inline constexpr int kConnectBaud = 1042;
inline constexpr int kUpdateBaud = 1043;
inline constexpr int kParity = 1032;
inline constexpr int kStopBits = 1072;
inline constexpr int kMtt = 1035;
inline constexpr int kMttUpDown = 1036;
inline constexpr int kPortTitle = 1094;
inline constexpr int kZvpT1 = 1045;
inline constexpr int kZvpT1UpDown = 1048;
inline constexpr int kVerify = 1081;
inline constexpr int kVerifyUpDown = 1082;
inline constexpr int kEraseTimeout = 1076;
inline constexpr int kEraseTimeoutUpDown = 1077;
inline constexpr int kEraseSyncDelay = 1079;
inline constexpr int kEraseSyncDelayUpDown = 1080;
inline constexpr int kTimeoutTitle = 1101;
}  // namespace idc

// A numeric field of a page: its edit and up-down control, its range and the
// setting it fills.
struct NumericField {
  int editId;
  int upDownId;
  const engine::SettingRange* range;
  int32_t engine::ConnectionSettings::*setting;
};

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  // Shows `settings` in the page's controls.
  virtual void ShowSettings(const engine::ConnectionSettings& settings) = 0;
  // Stores every control of the page into `settings` (OK).
  virtual void StoreSettings(engine::ConnectionSettings& settings) const;
  // Puts the page's defaults into its controls only.
  virtual void ShowDefaults(const engine::ConnectionSettings& settings) = 0;

  // Reads the numeric fields in order, storing each into its setting at
  // once; at the first one above its range, moves the focus to its edit,
  // shows the "Range Error" message owned by `owner` and returns false.
  bool Check(engine::ConnectionSettings& settings, QWidget* owner);

  // The first and the last control of the page in the tab order.
  QWidget* FirstControl() const;
  QWidget* LastControl() const;
  // The page's controls that take the focus, in tab order.
  QList<QWidget*> FocusControls() const;

  QWidget* Control(int id) const { return controls_.Get(id); }
  QLineEdit* Edit(int id) const;

 protected:
  SettingsPage(QWidget* parent, const DialogTemplate& entry, std::span<const NumericField> fields);
  void ShowNumber(int editId, int32_t value) const;
  void ShowNumbers(const engine::ConnectionSettings& settings) const;

  DialogControls controls_;

 private:
  std::span<const NumericField> fields_;
  QList<QWidget*> focusControls_;
};

class CPortSettingsPage : public SettingsPage {
  Q_OBJECT
 public:
  explicit CPortSettingsPage(QWidget* parent);

  void ShowSettings(const engine::ConnectionSettings& settings) override;
  void StoreSettings(engine::ConnectionSettings& settings) const override;
  void ShowDefaults(const engine::ConnectionSettings& settings) override;

  QComboBox* ConnectBaudList() const;
  QComboBox* UpdateBaudList() const;

 private:
  // The baud lists: "Auto" and then, in both, the baud table up to `maxBaud`.
  void FillBaudLists(uint32_t maxBaud);
};

class CTimeoutSettingsPage : public SettingsPage {
  Q_OBJECT
 public:
  explicit CTimeoutSettingsPage(QWidget* parent);

  void ShowSettings(const engine::ConnectionSettings& settings) override;
  void ShowDefaults(const engine::ConnectionSettings& settings) override;
};

}  // namespace ui
