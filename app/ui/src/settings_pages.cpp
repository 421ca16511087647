/*
 * Builds the two settings pages from control tables and moves values between them and
 * engine::ConnectionSettings. SettingsPage does the shared numeric work: each NumericField ties an
 * edit and its up-down control to a range and a member pointer into the settings, so showing,
 * checking and storing are one loop over a page's field table. The port page adds the baud, parity
 * and stop-bit combo boxes to that loop; the timeout page has numeric fields only.
 */
#include "settings_pages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <array>

#include "artwork.h"
#include "combo_items.h"
#include "digits_edit.h"
#include "engine/baud_table.h"
#include "message_boxes.h"

namespace ui {
namespace {

using K = ControlKind;

// The position in each list is the stored value: ParityIndex and StopBitsIndex are used directly
// as combo indexes, so reordering these items changes what saved indexes mean.
constexpr std::array<const char*, 3> kParityItems = {"None", "Odd", "Even"};
constexpr std::array<const char*, 2> kStopBitsItems = {"1", "2"};
constexpr int kDefaultParityIndex = 1;    // "Odd"
constexpr int kDefaultStopBitsIndex = 0;  // "1"

// Both pages fill the same area of the dialog.
constexpr int kPageWidth = 150;
// 150 x 118 is also the size of the dialog's page placeholder, so a page moved to the
// placeholder's position covers it exactly.
constexpr int kPageHeight = 118;

// Template order is tab order, because the base constructor collects focus-taking controls in this
// order; the '&' letters of the labels are what the dialog's Alt+letter lookup matches, going to
// each label's buddy.
constexpr ControlEntry kPortControls[] = {
    {kNoId, K::Picture, "", 4, 3, 20, 20, kPortPageIcon},
    {idc::kPortTitle, K::TitleLabel, "Port Settings", 30, 9, 110, 9},
    {kNoId, K::HorizontalLine, "", 4, 25, 142, 2},
    {kNoId, K::Label, "&Connect Baud", 8, 36, 56, 8},
    {idc::kConnectBaud, K::DropDownList, "", 68, 34, 62, 110},
    {kNoId, K::Label, "&Update Baud", 8, 52, 56, 8},
    {idc::kUpdateBaud, K::DropDownList, "", 68, 50, 62, 100},
    {kNoId, K::Label, "&Parity", 8, 68, 56, 8},
    {idc::kParity, K::DropDownList, "", 68, 66, 62, 50},
    {kNoId, K::Label, "&Stop Bits", 8, 84, 56, 8},
    {idc::kStopBits, K::DropDownList, "", 68, 82, 62, 40},
    {kNoId, K::Label, "&MTT (mSec)", 8, 100, 56, 8},
    {idc::kMtt, K::DigitsEdit, "", 68, 98, 40, 12},
    {idc::kMttUpDown, K::UpDown},
};

constexpr ControlEntry kTimeoutControls[] = {
    {kNoId, K::Picture, "", 4, 3, 20, 20, kTimeoutPageIcon},
    {idc::kTimeoutTitle, K::TitleLabel, "Timeout Settings", 30, 9, 110, 9},
    {kNoId, K::HorizontalLine, "", 4, 25, 142, 2},
    {kNoId, K::Label, "ZVP &T1", 8, 36, 56, 8},
    {idc::kZvpT1, K::DigitsEdit, "", 68, 34, 40, 12},
    {idc::kZvpT1UpDown, K::UpDown},
    {kNoId, K::Label, "mSec", 112, 36, 30, 8},
    {kNoId, K::Label, "&Verify", 8, 54, 56, 8},
    {idc::kVerify, K::DigitsEdit, "", 68, 52, 40, 12},
    {idc::kVerifyUpDown, K::UpDown},
    {kNoId, K::Label, "sec", 112, 54, 30, 8},
    {kNoId, K::Label, "&Flash Erase\nTimeout", 8, 69, 56, 16},
    {idc::kEraseTimeout, K::DigitsEdit, "", 68, 71, 40, 12},
    {idc::kEraseTimeoutUpDown, K::UpDown},
    {kNoId, K::Label, "sec", 112, 73, 30, 8},
    {kNoId, K::Label, "Flash Erase\n&Sync Delay", 8, 89, 56, 16},
    {idc::kEraseSyncDelay, K::DigitsEdit, "", 68, 91, 40, 12},
    {idc::kEraseSyncDelayUpDown, K::UpDown},
    {kNoId, K::Label, "mSec", 112, 93, 30, 8},
};

constexpr DialogTemplate kPortTemplate = {"Port Settings", kPageWidth, kPageHeight, kPortControls};
constexpr DialogTemplate kTimeoutTemplate = {"Timeout Settings", kPageWidth, kPageHeight,
                                             kTimeoutControls};

using Settings = engine::ConnectionSettings;

constexpr NumericField kPortFields[] = {
    {idc::kMtt, idc::kMttUpDown, &engine::kMttRange, &Settings::MTT},
};

// Field order is check order: Check stops at the first failing field of this table, so the
// earliest bad field gets the focus and the message.
constexpr NumericField kTimeoutFields[] = {
    {idc::kZvpT1, idc::kZvpT1UpDown, &engine::kZvpT1Range, &Settings::ZvpT1},
    {idc::kVerify, idc::kVerifyUpDown, &engine::kVerifyTimeoutRange, &Settings::VerifyTimeout},
    {idc::kEraseTimeout, idc::kEraseTimeoutUpDown, &engine::kEraseTimeoutRange,
     &Settings::EraseTimeout},
    {idc::kEraseSyncDelay, idc::kEraseSyncDelayUpDown, &engine::kEraseSyncDelayRange,
     &Settings::EraseSyncDelay},
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Selects the first entry that begins with `prefix` (letter case ignored);
// true if there is one.
bool SelectByPrefix(QComboBox& list, const QString& prefix) {
  // Linear scan from the top: with 19200 and 115200 listed in that order, the prefix "1" selects
  // 19200, the first match, not the longest.
  for (int i = 0; i < list.count(); ++i) {
    if (list.itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
      list.setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// The selected entry's text, or `previous` when nothing is selected (a
// release whose maximum baud is not in the table).
std::string SelectedText(const QComboBox& list, const std::string& previous) {
  // ShowSettings leaves index -1 when a stored text matches no entry, and storing then keeps that
  // text instead of writing an empty one.
  return list.currentIndex() < 0 ? previous : list.currentText().toStdString();
}

}  // namespace

// --- SettingsPage ---------------------------------------------------------------

SettingsPage::SettingsPage(QWidget* parent, const DialogTemplate& entry,
                           std::span<const NumericField> fields)
    : QWidget(parent), fields_(fields) {
  // Each field's up-down control gets the bounds of the same range Check tests, found by the
  // field's upDownId.
  controls_ = BuildPage(*this, entry);
  for (const NumericField& f : fields_) {
    auto* upDown = controls_.As<UpDownControl>(f.upDownId);
    upDown->SetRange(f.range->lower, f.range->upper);
  }
  // Entries whose id maps to no widget, or whose widget takes no focus, are left out of
  // focusControls_; the dialog chains the rest into its tab order.
  for (const ControlEntry& c : entry.controls) {
    QWidget* w = controls_.Get(c.id);
    if (w != nullptr && w->focusPolicy() != Qt::NoFocus) focusControls_ << w;
  }
}

QLineEdit* SettingsPage::Edit(int id) const { return controls_.As<QLineEdit>(id); }

QWidget* SettingsPage::FirstControl() const { return focusControls_.front(); }
QWidget* SettingsPage::LastControl() const { return focusControls_.back(); }
QList<QWidget*> SettingsPage::FocusControls() const { return focusControls_; }

void SettingsPage::ShowNumber(int editId, int32_t value) const {
  Edit(editId)->setText(QString::number(value));
}

void SettingsPage::ShowNumbers(const engine::ConnectionSettings& settings) const {
  for (const NumericField& f : fields_) ShowNumber(f.editId, settings.*f.setting);
}

void SettingsPage::StoreSettings(engine::ConnectionSettings& settings) const {
  // No range test here: each edit's text goes through ReadDecimal straight into its setting, so
  // range checking is left to Check.
  for (const NumericField& f : fields_) settings.*f.setting = ReadDecimal(Edit(f.editId)->text());
}

bool SettingsPage::Check(engine::ConnectionSettings& settings, QWidget* owner) {
  for (const NumericField& f : fields_) {
    QLineEdit* edit = Edit(f.editId);
    const int32_t value = ReadDecimal(edit->text());
    // The value is written before the range test, so when a field fails, it and every field before
    // it in the table are already in `settings`.
    settings.*f.setting = value;
    if (engine::InRange(*f.range, value)) continue;
    // Focus and full selection leave the failing text ready for retyping before the modal message
    // appears.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    ShowPlainMessageBox(owner, QString::fromUtf8(engine::kRangeErrorCaption),
                        Text(engine::RangeMessage(*f.range)), QMessageBox::NoIcon,
                        QMessageBox::Ok);
    return false;
  }
  return true;
}

// --- CPortSettingsPage ------------------------------------------------------------

CPortSettingsPage::CPortSettingsPage(QWidget* parent)
    : SettingsPage(parent, kPortTemplate, kPortFields) {
  AddItems(*controls_.As<QComboBox>(idc::kParity), kParityItems);
  AddItems(*controls_.As<QComboBox>(idc::kStopBits), kStopBitsItems);
}

QComboBox* CPortSettingsPage::ConnectBaudList() const {
  return controls_.As<QComboBox>(idc::kConnectBaud);
}

QComboBox* CPortSettingsPage::UpdateBaudList() const {
  return controls_.As<QComboBox>(idc::kUpdateBaud);
}

void CPortSettingsPage::FillBaudLists(uint32_t maxBaud) {
  QComboBox& connect = *ConnectBaudList();
  QComboBox& update = *UpdateBaudList();
  // Both lists are cleared first, so each opening of the dialog refills them for the current
  // MaxBaudLimit.
  connect.clear();
  update.clear();
  // Only the connect list gets this first entry, so the same baud sits one index lower in the
  // update list than in the connect list.
  connect.addItem(QString::fromUtf8(engine::kConnectBaudAuto));
  for (uint32_t baud : engine::kBaudTable) {
    // The loop ends at the first table entry IsOfferedBaud rejects; any later entries are not
    // added even if they would pass.
    if (!engine::IsOfferedBaud(baud, maxBaud)) break;
    connect.addItem(QString::number(baud));
    update.addItem(QString::number(baud));
  }
}

void CPortSettingsPage::ShowSettings(const engine::ConnectionSettings& settings) {
  FillBaudLists(settings.MaxBaudLimit);
  QComboBox& connect = *ConnectBaudList();
  QComboBox& update = *UpdateBaudList();
  // No prefix match leaves the list with no selection rather than a wrong baud; SelectedText then
  // keeps the old text on OK.
  if (!SelectByPrefix(connect, Text(settings.ConnectBaudText))) connect.setCurrentIndex(-1);
  if (!SelectByPrefix(update, Text(settings.UpdateBaudText))) update.setCurrentIndex(-1);
  controls_.As<QComboBox>(idc::kParity)->setCurrentIndex(settings.ParityIndex);
  controls_.As<QComboBox>(idc::kStopBits)->setCurrentIndex(settings.StopBitsIndex);
  ShowNumbers(settings);
}

void CPortSettingsPage::StoreSettings(engine::ConnectionSettings& settings) const {
  settings.ConnectBaudText = SelectedText(*ConnectBaudList(), settings.ConnectBaudText);
  settings.UpdateBaudText = SelectedText(*UpdateBaudList(), settings.UpdateBaudText);
  settings.ParityIndex = controls_.As<QComboBox>(idc::kParity)->currentIndex();
  settings.StopBitsIndex = controls_.As<QComboBox>(idc::kStopBits)->currentIndex();
  SettingsPage::StoreSettings(settings);
}

void CPortSettingsPage::ShowDefaults(const engine::ConnectionSettings& settings) {
  // The return value is ignored: a default baud absent from the list leaves the current selection
  // as it was.
  SelectByPrefix(*ConnectBaudList(), Text(settings.DefaultConnectBaudText));
  SelectByPrefix(*UpdateBaudList(), Text(settings.DefaultUpdateBaudText));
  controls_.As<QComboBox>(idc::kParity)->setCurrentIndex(kDefaultParityIndex);
  controls_.As<QComboBox>(idc::kStopBits)->setCurrentIndex(kDefaultStopBitsIndex);
  // Only the edit shows 0; nothing reaches `settings` until Check or StoreSettings runs.
  ShowNumber(idc::kMtt, 0);
}

// --- CTimeoutSettingsPage -------------------------------------------------------------

CTimeoutSettingsPage::CTimeoutSettingsPage(QWidget* parent)
    : SettingsPage(parent, kTimeoutTemplate, kTimeoutFields) {}

void CTimeoutSettingsPage::ShowSettings(const engine::ConnectionSettings& settings) {
  ShowNumbers(settings);
}

void CTimeoutSettingsPage::ShowDefaults(const engine::ConnectionSettings& settings) {
  // Two fields show 0 and two show defaults kept in the settings; as on the port page, only the
  // edits change.
  ShowNumber(idc::kZvpT1, 0);
  ShowNumber(idc::kVerify, settings.DefaultVerifyTimeout);
  ShowNumber(idc::kEraseTimeout, settings.DefaultEraseTimeout);
  ShowNumber(idc::kEraseSyncDelay, 0);
}

}  // namespace ui
