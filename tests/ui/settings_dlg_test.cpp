// The settings dialog: what it shows, the range checks of each field with
// their messages and focus, the tab change, OK, Cancel and Default, the
// keyboard (mnemonics, Tab, Enter, Escape), the help topics and the up-down
// controls.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "digits_edit.h"
#include "engine/setting_ranges.h"
#include "help_viewer.h"
#include "main_template.h"
#include "settings_dlg.h"
#include "settings_pages.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::ModalAnswerer;
using ui_test::Items;

namespace {

// The settings of a release with the given maximum baud, erase and verify
// time-outs, as the main window applies them.
engine::ConnectionSettings ReleaseSettings(uint32_t maxBaud = 38400, int32_t erase = 60,
                                           int32_t verify = 60) {
  // Built through ApplyDescriptor so both the current values and the defaults are set as the main
  // window sets them. With the default arguments, Verify and Erase read 60 and the update baud is
  // 38400.
  engine::ConnectionSettings s;
  s.ApplyDescriptor(0, maxBaud, erase, verify);
  return s;
}

// MTT is the only edit on the Port page; every other edit is on the Timeout page. The pages exist
// only while the dialog is shown, so call this after show().
QLineEdit* EditOf(const CSettingsDlg& dlg, int id) {
  SettingsPage* page = id == idc::kMtt ? static_cast<SettingsPage*>(dlg.PortPage())
                                       : static_cast<SettingsPage*>(dlg.TimeoutPage());
  return page->Edit(id);
}

// All four lists live on the Port page; null if the control is not a combo box.
QComboBox* ListOf(const CSettingsDlg& dlg, int id) {
  return qobject_cast<QComboBox*>(dlg.PortPage()->Control(id));
}

// Looks the control up by id on the dialog itself, not on a page, which is where OK, Cancel and
// Default are.
void Click(const CSettingsDlg& dlg, int id) {
  QTest::mouseClick(dlg.Control(id), Qt::LeftButton);
}

// Shows the dialog as the active window, as the keyboard needs it.
bool ShowActive(CSettingsDlg& dlg) {
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  return QTest::qWaitForWindowActive(&dlg);
}

// Presses OK (or changes the tab) while an answerer records the range
// message and closes it: the message shown, or empty when none was. The
// message box is modal, so it has come and gone when `action` returns.
QString RangeMessageOn(const std::function<void()>& action) {
  // The answerer presses OK on the first modal box. Because the box is modal, it has come and gone
  // by the time action() returns.
  ModalAnswerer answerer;
  answerer.ThenAnswer(QMessageBox::Ok);
  action();
  // A second box yields a sentinel text that can never equal an expected message, so the compare
  // fails and shows why.
  if (!answerer.Unexpected().isEmpty()) return QStringLiteral("(more than one message box)");
  if (answerer.Boxes().empty()) return QString();
  const ui_test::SeenBox& box = answerer.Boxes().front();
  // A range message must have the caption "Range Error", no icon and only an OK button. Any other
  // box returns "wrong box: <caption>" so the compare fails.
  if (box.caption != QStringLiteral("Range Error") || box.icon != QMessageBox::NoIcon ||
      box.buttons != QMessageBox::StandardButtons(QMessageBox::Ok)) {
    return QStringLiteral("wrong box: %1").arg(box.caption);
  }
  return box.text;
}

}  // namespace

class SettingsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // The help file is set once for all tests; cleanup quits the viewer after each test so none
  // stays open.
  void initTestCase() {
    IntroduceToDesktop(*qApp);
    SetHelpFile(QStringLiteral(TESSARAN_HELP_SOURCE));
  }
  void cleanup() { QuitHelp(); }

  void openingShowsTheSettingsOnThePortTab() {
    engine::ConnectionSettings s = ReleaseSettings();
    s.ParityIndex = 2;
    s.StopBitsIndex = 1;
    s.MTT = 12;
    s.ZvpT1 = 250;
    s.EraseSyncDelay = 7;
    CSettingsDlg dlg(s, nullptr);
    // Pages are created when the dialog is shown, not when it is constructed.
    QVERIFY(dlg.PortPage() == nullptr);  // pages exist only while open
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tessaran Settings"));
    QCOMPARE(dlg.Tabs().count(), 2);
    QCOMPARE(dlg.Tabs().tabText(0), QStringLiteral("Port"));
    QCOMPARE(dlg.Tabs().tabText(1), QStringLiteral("Timeout"));
    QCOMPARE(dlg.Tabs().currentIndex(), kPortTab);
    QVERIFY(dlg.PortPage()->isVisible());
    QVERIFY(!dlg.TimeoutPage()->isVisible());
    // kPagePlace is a hidden placeholder; both pages take its position, so they overlay one
    // another and only one is visible.
    QVERIFY(!dlg.Control(idc::kPagePlace)->isVisible());
    QCOMPARE(dlg.PortPage()->pos(), dlg.Control(idc::kPagePlace)->pos());
    QCOMPARE(dlg.TimeoutPage()->pos(), dlg.Control(idc::kPagePlace)->pos());
    // First focus lands on the connect-baud list of the Port page.
    QCOMPARE(dlg.focusWidget(), ListOf(dlg, idc::kConnectBaud));

    QCOMPARE(ListOf(dlg, idc::kConnectBaud)->currentText(), QStringLiteral("Auto"));
    QCOMPARE(ListOf(dlg, idc::kUpdateBaud)->currentText(), QStringLiteral("38400"));
    QCOMPARE(Items(ListOf(dlg, idc::kParity)), QStringList({"None", "Odd", "Even"}));
    QCOMPARE(ListOf(dlg, idc::kParity)->currentIndex(), 2);
    QCOMPARE(Items(ListOf(dlg, idc::kStopBits)), QStringList({"1", "2"}));
    QCOMPARE(ListOf(dlg, idc::kStopBits)->currentIndex(), 1);
    QCOMPARE(EditOf(dlg, idc::kMtt)->text(), QStringLiteral("12"));
    QCOMPARE(EditOf(dlg, idc::kZvpT1)->text(), QStringLiteral("250"));
    QCOMPARE(EditOf(dlg, idc::kVerify)->text(), QStringLiteral("60"));
    QCOMPARE(EditOf(dlg, idc::kEraseTimeout)->text(), QStringLiteral("60"));
    QCOMPARE(EditOf(dlg, idc::kEraseSyncDelay)->text(), QStringLiteral("7"));

    // Closed, the pages go; opened again, they come back with the settings.
    Click(dlg, idc::kSettingsCancel);
    // After Cancel, the pages are destroyed again.
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.PortPage() == nullptr);
    // MTT changes while the dialog is hidden, and the reopened page shows 99. The dialog therefore
    // reads the settings object itself on each show, not a copy taken at construction.
    s.MTT = 99;
    dlg.show();
    QVERIFY(dlg.PortPage() != nullptr);
    QCOMPARE(EditOf(dlg, idc::kMtt)->text(), QStringLiteral("99"));
    QCOMPARE(dlg.Tabs().currentIndex(), kPortTab);
  }

  // The update list holds every table rate up to the maximum. A maximum of 50000 stops at 38400,
  // and 200 leaves the list empty.
  void baudListsFollowTheMaximumBaud_data() {
    QTest::addColumn<uint>("maxBaud");
    QTest::addColumn<QStringList>("update");
    QTest::newRow("9600") << 9600u << QStringList({"300", "600", "1200", "2400", "4800", "9600"});
    QTest::newRow("115200") << 115200u
                            << QStringList({"300", "600", "1200", "2400", "4800", "9600", "19200",
                                            "38400", "57600", "115200"});
    QTest::newRow("50000, not in the table")
        << 50000u << QStringList({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"});
    QTest::newRow("below every rate") << 200u << QStringList();
  }
  void baudListsFollowTheMaximumBaud() {
    QFETCH(uint, maxBaud);
    QFETCH(QStringList, update);
    engine::ConnectionSettings s = ReleaseSettings(maxBaud);
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    QCOMPARE(Items(ListOf(dlg, idc::kUpdateBaud)), update);
    // The connect list is always "Auto" followed by the update list.
    QCOMPARE(Items(ListOf(dlg, idc::kConnectBaud)), QStringList({"Auto"}) + update);
    // A maximum that is no entry of the list leaves the update list without
    // a selection; OK then keeps the previous text.
    const bool listed = update.contains(QString::number(maxBaud));
    QCOMPARE(ListOf(dlg, idc::kUpdateBaud)->currentIndex() >= 0, listed);
    Click(dlg, idc::kSettingsOk);
    // OK keeps the update text equal to the maximum even when it was unlisted. For example, 50000
    // stays "50000" and 200 stays "200", since no item was selected to overwrite it.
    QCOMPARE(s.UpdateBaudText, std::to_string(maxBaud));
  }

  void aReleaseWithMaxBaud9600ThroughTheMainWindow() {
    ui_test::Sandbox box;
    ui_test::WriteRelease(box.Work(), {.keys = {{"MaxBaud", "9600"}}});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg main(ui_test::Resources());
    QCOMPARE(main.CurrentUiState(), UiState::UiReady);
    ModalAnswerer answerer;
    QStringList connect, update;
    QString title;
    // Only the settings dialog is inspected and rejected; any other modal window that appears is
    // closed so the click can return.
    answerer.Then([&](QWidget* modal) {
      auto* dlg = qobject_cast<CSettingsDlg*>(modal);
      if (dlg == nullptr) {
        modal->close();
        return;
      }
      title = dlg->windowTitle();
      connect = Items(ListOf(*dlg, idc::kConnectBaud));
      update = Items(ListOf(*dlg, idc::kUpdateBaud));
      dlg->reject();
    });
    QTest::mouseClick(main.Control(idc::kSettings), Qt::LeftButton);
    // AllStepsDone shows the settings dialog actually appeared; an empty Unexpected shows that no
    // other modal came along.
    QVERIFY(answerer.AllStepsDone());
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(title, QStringLiteral("Tessaran Settings"));
    QCOMPARE(update, QStringList({"300", "600", "1200", "2400", "4800", "9600"}));
    QCOMPARE(connect, QStringList({"Auto", "300", "600", "1200", "2400", "4800", "9600"}));
  }

  // Each row gives a tab, an edit, the typed value, the expected message and the value the setting
  // holds after the failed check. Each value is one past the bound, except the special rows below.
  void eachFieldIsCheckedWithItsBoundsAndKeepsTheDialogOpen_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    QTest::newRow("MTT 256") << kPortTab << idc::kMtt << "256"
                             << "Modem Turnaround Time should be between 0 and 255 (sec)" << 256;
    QTest::newRow("ZVP T1 5001") << kTimeoutTab << idc::kZvpT1 << "5001"
                                 << "ZVP T1 should be between 0 and 5000 (mSec)" << 5001;
    QTest::newRow("Verify 601") << kTimeoutTab << idc::kVerify << "601"
                                << "Checksum Verify Timeout should be between 0 and 600 (sec)" << 601;
    QTest::newRow("Erase 601") << kTimeoutTab << idc::kEraseTimeout << "601"
                               << "Flash Erase Timeout should be between 0 and 600 (sec)" << 601;
    QTest::newRow("Sync 10001") << kTimeoutTab << idc::kEraseSyncDelay << "10001"
                                << "Flash Erase Sync Delay should be between 0 and 10000 (mSec)"
                                << 10001;
    // Compared as unsigned numbers: a pasted negative value fails too.
    QTest::newRow("MTT -1") << kPortTab << idc::kMtt << "-1"
                            << "Modem Turnaround Time should be between 0 and 255 (sec)" << -1;
    // More digits than 32 bits hold stay out of range.
    QTest::newRow("Verify 99999999999") << kTimeoutTab << idc::kVerify << "99999999999"
                                        << "Checksum Verify Timeout should be between 0 and 600 (sec)"
                                        << 2147483647;
  }
  void eachFieldIsCheckedWithItsBoundsAndKeepsTheDialogOpen() {
    QFETCH(int, tab);
    QFETCH(int, edit);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, stored);
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    dlg.Tabs().setCurrentIndex(tab);
    // ShownTab follows the programmatic tab change because the Port page's check passes here.
    QCOMPARE(dlg.ShownTab(), tab);
    EditOf(dlg, edit)->setText(value);
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }), message);
    QVERIFY(dlg.isVisible());
    // After the message, focus returns to the failing edit with all its text selected, ready to
    // retype.
    QCOMPARE(dlg.focusWidget(), EditOf(dlg, edit));
    QCOMPARE(EditOf(dlg, edit)->selectedText(), value);
    // The failing value is already in its setting.
    const auto field = edit == idc::kMtt ? &engine::ConnectionSettings::MTT
                       : edit == idc::kZvpT1 ? &engine::ConnectionSettings::ZvpT1
                       : edit == idc::kVerify ? &engine::ConnectionSettings::VerifyTimeout
                       : edit == idc::kEraseTimeout ? &engine::ConnectionSettings::EraseTimeout
                                                    : &engine::ConnectionSettings::EraseSyncDelay;
    // The stored value matches ReadDecimal of the text. For example, "99999999999" becomes
    // INT_MAX, which is then over 600.
    QCOMPARE(s.*field, stored);
    // Values at the bounds pass.
    EditOf(dlg, edit)->setText(QStringLiteral("0"));
    // 0, the lower bound, passes, so the same OK now closes the dialog as accepted.
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }), QString());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
  }

  // The settings are written before the range check refuses. Cancel does not undo that write, so
  // 256 remains after a Rejected result.
  void mtt256OnOkAndCancelKeepsIt() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("256"));
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }),
             QStringLiteral("Modem Turnaround Time should be between 0 and 255 (sec)"));
    QCOMPARE(dlg.focusWidget(), EditOf(dlg, idc::kMtt));
    QVERIFY(dlg.isVisible());
    QCOMPARE(s.MTT, 256);
    // Cancel keeps what the check stored.
    Click(dlg, idc::kSettingsCancel);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(s.MTT, 256);
  }

  // ZVP T1 is checked before Verify, and the check stops at the first failure. So Verify is
  // neither reported nor stored on the first OK and keeps 60.
  void onlyTheFirstFailingFieldIsReportedPerCheck() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    EditOf(dlg, idc::kZvpT1)->setText(QStringLiteral("6000"));
    EditOf(dlg, idc::kVerify)->setText(QStringLiteral("900"));
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }),
             QStringLiteral("ZVP T1 should be between 0 and 5000 (mSec)"));
    QCOMPARE(s.ZvpT1, 6000);
    QCOMPARE(s.VerifyTimeout, 60);  // not read yet
    // With ZVP T1 fixed, the next OK reaches Verify: it reports Verify, moves focus there and
    // stores both values.
    EditOf(dlg, idc::kZvpT1)->setText(QStringLiteral("4000"));
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }),
             QStringLiteral("Checksum Verify Timeout should be between 0 and 600 (sec)"));
    QCOMPARE(dlg.focusWidget(), EditOf(dlg, idc::kVerify));
    QCOMPARE(s.ZvpT1, 4000);
    QCOMPARE(s.VerifyTimeout, 900);
  }

  // The Port page is shown, so only its fields are checked. The hidden 6000 in ZVP T1 passes
  // through unchecked, yet the hidden Sync edit's 10000 is still stored.
  void okChecksTheShownPageOnlyAndStoresBoth() {
    engine::ConnectionSettings s = ReleaseSettings();
    s.ZvpT1 = 6000;  // left by an earlier check that was cancelled
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    // Index 2 is "600" because the connect list starts with "Auto", then 300 and 600. Index 5 of
    // the update list is 300, 600, 1200, 2400, 4800, 9600.
    ListOf(dlg, idc::kConnectBaud)->setCurrentIndex(2);  // 600
    ListOf(dlg, idc::kUpdateBaud)->setCurrentIndex(5);   // 9600
    ListOf(dlg, idc::kParity)->setCurrentIndex(0);
    ListOf(dlg, idc::kStopBits)->setCurrentIndex(1);
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("255"));
    EditOf(dlg, idc::kEraseSyncDelay)->setText(QStringLiteral("10000"));
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }), QString());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(s.ConnectBaudText, std::string("600"));
    QCOMPARE(s.UpdateBaudText, std::string("9600"));
    QCOMPARE(s.ParityIndex, 0);
    QCOMPARE(s.StopBitsIndex, 1);
    QCOMPARE(s.MTT, 255);
    QCOMPARE(s.ZvpT1, 6000);  // the hidden page was not checked
    QCOMPARE(s.EraseSyncDelay, 10000);
  }

  // Leaving a page runs its check, so the emptied MTT is read as 0 and stored when the tab
  // changes, before any OK.
  void anEmptyEditReadsZeroAndPasses() {
    engine::ConnectionSettings s = ReleaseSettings();
    s.MTT = 40;
    s.EraseSyncDelay = 30;
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    EditOf(dlg, idc::kMtt)->clear();
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    QCOMPARE(dlg.ShownTab(), kTimeoutTab);
    QCOMPARE(s.MTT, 0);  // stored by the check of the page left
    EditOf(dlg, idc::kEraseSyncDelay)->clear();
    QCOMPARE(RangeMessageOn([&] { Click(dlg, idc::kSettingsOk); }), QString());
    QCOMPARE(s.EraseSyncDelay, 0);
  }

  // A failing check on the shown page refuses the tab change by mouse, by keyboard and by a
  // programmatic index change alike. The tab bar index stays on the old tab, and focus goes to the
  // failing edit.
  void aFailedCheckRefusesTheTabChange() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("300"));
    // The click point is the centre of the Timeout tab, so the tab bar itself must process the
    // change.
    const QPoint timeoutTab = dlg.Tabs().tabRect(kTimeoutTab).center();
    QCOMPARE(RangeMessageOn([&] { QTest::mouseClick(&dlg.Tabs(), Qt::LeftButton, {}, timeoutTab); }),
             QStringLiteral("Modem Turnaround Time should be between 0 and 255 (sec)"));
    QCOMPARE(dlg.Tabs().currentIndex(), kPortTab);
    QCOMPARE(dlg.ShownTab(), kPortTab);
    QVERIFY(dlg.PortPage()->isVisible());
    QVERIFY(!dlg.TimeoutPage()->isVisible());
    QCOMPARE(dlg.focusWidget(), EditOf(dlg, idc::kMtt));

    // The same from the keyboard on the tabs.
    dlg.Tabs().setFocus();
    // Right arrow on the focused tab bar asks to move to the next tab; the same check refuses it.
    QCOMPARE(RangeMessageOn([&] { QTest::keyClick(&dlg.Tabs(), Qt::Key_Right); }),
             QStringLiteral("Modem Turnaround Time should be between 0 and 255 (sec)"));
    QCOMPARE(dlg.ShownTab(), kPortTab);

    // Corrected, the change goes through; back again, the other page is checked.
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("3"));
    QCOMPARE(RangeMessageOn([&] { QTest::mouseClick(&dlg.Tabs(), Qt::LeftButton, {}, timeoutTab); }),
             QString());
    QCOMPARE(dlg.ShownTab(), kTimeoutTab);
    QVERIFY(dlg.TimeoutPage()->isVisible());
    QVERIFY(!dlg.PortPage()->isVisible());
    // The passing check on leaving the Port page stores MTT.
    QCOMPARE(s.MTT, 3);
    EditOf(dlg, idc::kEraseTimeout)->setText(QStringLiteral("700"));
    // Even a setCurrentIndex call from code runs the Timeout page's check and stays refused.
    QCOMPARE(RangeMessageOn([&] { dlg.Tabs().setCurrentIndex(kPortTab); }),
             QStringLiteral("Flash Erase Timeout should be between 0 and 600 (sec)"));
    QCOMPARE(dlg.ShownTab(), kTimeoutTab);
  }

  // The release sets the defaults: erase 120, verify 90, maximum baud 57600 and connect baud 9600.
  // The main window applies them to its own settings and owns the dialog used here.
  void defaultRestoresTheShownPageOnly() {
    ui_test::Sandbox box;
    ui_test::WriteRelease(box.Work(), {.keys = {{"FlashEraseTimeout", "120"},
                                                {"CksumVerTimeout", "90"},
                                                {"MaxBaud", "57600"},
                                                {"ConnectBaud", "9600"}}});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg main(ui_test::Resources());
    engine::ConnectionSettings& s = main.Settings();
    QCOMPARE(s.DefaultEraseTimeout, 120);
    CSettingsDlg& dlg = main.SettingsDialog();

    // The user changes both pages and keeps them with OK.
    dlg.show();
    ListOf(dlg, idc::kConnectBaud)->setCurrentIndex(0);  // Auto
    ListOf(dlg, idc::kUpdateBaud)->setCurrentIndex(0);   // 300
    ListOf(dlg, idc::kParity)->setCurrentIndex(2);
    ListOf(dlg, idc::kStopBits)->setCurrentIndex(1);
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("9"));
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    EditOf(dlg, idc::kZvpT1)->setText(QStringLiteral("20"));
    EditOf(dlg, idc::kVerify)->setText(QStringLiteral("10"));
    EditOf(dlg, idc::kEraseTimeout)->setText(QStringLiteral("30"));
    EditOf(dlg, idc::kEraseSyncDelay)->setText(QStringLiteral("40"));
    // OK on the Timeout page stores both pages' values: the Port page's were stored when its tab
    // was left.
    Click(dlg, idc::kSettingsOk);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(s.EraseTimeout, 30);

    // Default on the Timeout page changes its controls only.
    dlg.show();
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    Click(dlg, idc::kDefault);
    // The Timeout page's defaults: ZVP T1 0, Verify 90 and Erase 120 from the release, Sync 0. The
    // values the user stored with OK (20, 10, 30, 40) are replaced only in the controls.
    QCOMPARE(EditOf(dlg, idc::kZvpT1)->text(), QStringLiteral("0"));
    QCOMPARE(EditOf(dlg, idc::kVerify)->text(), QStringLiteral("90"));
    QCOMPARE(EditOf(dlg, idc::kEraseTimeout)->text(), QStringLiteral("120"));
    QCOMPARE(EditOf(dlg, idc::kEraseSyncDelay)->text(), QStringLiteral("0"));
    QCOMPARE(EditOf(dlg, idc::kMtt)->text(), QStringLiteral("9"));  // the other page stays
    // Default writes nothing to the settings, so Cancel leaves the earlier OK's values
    // (EraseTimeout 30, ZvpT1 20) in place.
    QCOMPARE(s.EraseTimeout, 30);
    Click(dlg, idc::kSettingsCancel);
    QCOMPARE(s.EraseTimeout, 30);
    QCOMPARE(s.ZvpT1, 20);

    // Default on the Port page.
    dlg.show();
    Click(dlg, idc::kDefault);
    // The Port page's defaults: connect 9600 and update 57600 from the release, parity Odd, one
    // stop bit, MTT 0. The Timeout page keeps its 20.
    QCOMPARE(ListOf(dlg, idc::kConnectBaud)->currentText(), QStringLiteral("9600"));
    QCOMPARE(ListOf(dlg, idc::kUpdateBaud)->currentText(), QStringLiteral("57600"));
    QCOMPARE(ListOf(dlg, idc::kParity)->currentText(), QStringLiteral("Odd"));
    QCOMPARE(ListOf(dlg, idc::kStopBits)->currentText(), QStringLiteral("1"));
    QCOMPARE(EditOf(dlg, idc::kMtt)->text(), QStringLiteral("0"));
    QCOMPARE(EditOf(dlg, idc::kZvpT1)->text(), QStringLiteral("20"));
    Click(dlg, idc::kSettingsOk);
    QCOMPARE(s.ConnectBaudText, std::string("9600"));
    QCOMPARE(s.UpdateBaudText, std::string("57600"));
    // Index 1 of None, Odd, Even is Odd, and index 0 of "1", "2" is one stop bit.
    QCOMPARE(s.ParityIndex, 1);
    QCOMPARE(s.StopBitsIndex, 0);
    QCOMPARE(s.MTT, 0);
    QCOMPARE(s.ZvpT1, 20);
  }

  // S belongs to two labels: Stop bits on the Port page and Sync delay on the Timeout page. Only
  // the shown page's mnemonics respond, so each row selects its tab first.
  void mnemonicsMoveTheFocusOnTheShownPage_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("control");
    QTest::newRow("C") << kPortTab << int(Qt::Key_C) << idc::kConnectBaud;
    QTest::newRow("U") << kPortTab << int(Qt::Key_U) << idc::kUpdateBaud;
    QTest::newRow("P") << kPortTab << int(Qt::Key_P) << idc::kParity;
    QTest::newRow("S on Port") << kPortTab << int(Qt::Key_S) << idc::kStopBits;
    QTest::newRow("M") << kPortTab << int(Qt::Key_M) << idc::kMtt;
    QTest::newRow("T") << kTimeoutTab << int(Qt::Key_T) << idc::kZvpT1;
    QTest::newRow("V") << kTimeoutTab << int(Qt::Key_V) << idc::kVerify;
    QTest::newRow("F") << kTimeoutTab << int(Qt::Key_F) << idc::kEraseTimeout;
    QTest::newRow("S on Timeout") << kTimeoutTab << int(Qt::Key_S) << idc::kEraseSyncDelay;
  }
  void mnemonicsMoveTheFocusOnTheShownPage() {
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(int, control);
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    dlg.Tabs().setCurrentIndex(tab);
    SettingsPage* page = dlg.ShownPage();
    // Each mnemonic is tried with Alt and with Alt+Shift, both starting from focus on the tab bar.
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier),
                                       Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)}) {
      dlg.Tabs().setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
      QCOMPARE(QApplication::focusWidget(), page->Control(control));
      // Reaching an edit by mnemonic selects its whole text.
      if (auto* edit = qobject_cast<QLineEdit*>(page->Control(control))) {
        QCOMPARE(edit->selectedText(), edit->text());
      }
    }
  }

  void altDRestoresTheDefaults() {
    engine::ConnectionSettings s = ReleaseSettings(38400, 75, 60);
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    EditOf(dlg, idc::kEraseTimeout)->setText(QStringLiteral("5"));
    // Alt+D acts as Default even from inside an edit. Erase returns to 75, the default passed to
    // ReleaseSettings, not the typed 5.
    QTest::keyClick(EditOf(dlg, idc::kEraseTimeout), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(EditOf(dlg, idc::kEraseTimeout)->text(), QStringLiteral("75"));
  }

  void tabCyclesThroughTheShownPage() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    // Presses Tab twelve times from the tab bar and records each focus. Only the first 10 or 8
    // entries are compared, enough to cover a full cycle plus the wrap.
    const auto cycle = [&](int tab, Qt::KeyboardModifiers mods) {
      dlg.Tabs().setCurrentIndex(tab);
      dlg.Tabs().setFocus();
      QList<QWidget*> seen;
      for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
        seen << QApplication::focusWidget();
      }
      return seen;
    };
    QWidget* tabs = &dlg.Tabs();
    QWidget* def = dlg.Control(idc::kDefault);
    QWidget* cancel = dlg.Control(idc::kSettingsCancel);
    QWidget* ok = dlg.Control(idc::kSettingsOk);
    const QList<QWidget*> port = dlg.PortPage()->FocusControls();
    QCOMPARE(port.size(), 5);
    // The forward order is the five Port controls, then Default, Cancel, OK, the tab bar, and back
    // to the first control.
    QCOMPARE(cycle(kPortTab, Qt::NoModifier).mid(0, 10),
             (port + QList<QWidget*>{def, cancel, ok, tabs, port[0]}));
    // Shift+Tab from the tab bar runs the same ring backwards, from OK down through the page to
    // the tab bar and on to OK.
    QCOMPARE(cycle(kPortTab, Qt::ShiftModifier).mid(0, 10),
             (QList<QWidget*>{ok, cancel, def, port[4], port[3], port[2], port[1], port[0], tabs,
                              ok}));
    const QList<QWidget*> timeout = dlg.TimeoutPage()->FocusControls();
    QCOMPARE(timeout.size(), 4);
    QCOMPARE(cycle(kTimeoutTab, Qt::NoModifier).mid(0, 8),
             (timeout + QList<QWidget*>{def, cancel, ok, tabs}));
    // Entering the page by Tab selects the edit's text; so does Shift+Tab
    // from Default into its last edit.
    EditOf(dlg, idc::kZvpT1)->setText(QStringLiteral("123"));
    dlg.Tabs().setFocus();
    // Tab from the tab bar enters the first Timeout edit, ZVP T1, with its text selected.
    QTest::keyClick(&dlg.Tabs(), Qt::Key_Tab);
    QCOMPARE(EditOf(dlg, idc::kZvpT1)->selectedText(), QStringLiteral("123"));
    EditOf(dlg, idc::kEraseSyncDelay)->setText(QStringLiteral("456"));
    def->setFocus();
    // Shift+Tab from Default lands on the page's last edit, Sync, and selects its text.
    QTest::keyClick(def, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), EditOf(dlg, idc::kEraseSyncDelay));
    QCOMPARE(EditOf(dlg, idc::kEraseSyncDelay)->selectedText(), QStringLiteral("456"));
  }

  void enterIsOkAndEscapeIsCancelOnAPage() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    EditOf(dlg, idc::kMtt)->setFocus();
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("17"));
    // Return in a page edit acts as OK: the check passes, the dialog closes accepted and 17 is
    // stored.
    QTest::keyClick(EditOf(dlg, idc::kMtt), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(s.MTT, 17);

    QVERIFY(ShowActive(dlg));
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    EditOf(dlg, idc::kVerify)->setFocus();
    EditOf(dlg, idc::kVerify)->setText(QStringLiteral("33"));
    // Escape rejects before any check runs, so the typed 33 never reaches VerifyTimeout.
    QTest::keyClick(EditOf(dlg, idc::kVerify), Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(s.VerifyTimeout, 60);

    // Enter on a list of the page, and a failing check on Enter.
    QVERIFY(ShowActive(dlg));
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("256"));
    ListOf(dlg, idc::kParity)->setFocus();
    // Enter on a page list also runs OK's check. The invalid MTT keeps the dialog open, and
    // reject() closes it for the next test.
    QCOMPARE(RangeMessageOn([&] { QTest::keyClick(ListOf(dlg, idc::kParity), Qt::Key_Enter); }),
             QStringLiteral("Modem Turnaround Time should be between 0 and 255 (sec)"));
    QVERIFY(dlg.isVisible());
    dlg.reject();
  }

  void closeBoxIsCancel() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    EditOf(dlg, idc::kMtt)->setText(QStringLiteral("8"));
    // Closing by the window's close box counts as Cancel: the typed 8 is never stored, MTT stays
    // at its 0, and the pages are destroyed.
    QVERIFY(dlg.close());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(s.MTT, 0);
    QVERIFY(dlg.PortPage() == nullptr);
  }

  void helpOpensAtThePageShown() {
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    QVERIFY(ShowActive(dlg));
    // The help topic follows the shown page: Port first, then Timeout after the tab change.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpTopicPortSettings);
    QCOMPARE(ui_test::HelpTopLine(), QStringLiteral("Port settings"));
    // The dialog is made active again before the second F1, because the help viewer opened by the
    // first F1 may hold activation.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.Tabs().setCurrentIndex(kTimeoutTab);
    QTest::keyClick(EditOf(dlg, idc::kVerify), Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpTopicTimeoutSettings);
    QCOMPARE(ui_test::HelpTopLine(), QStringLiteral("Time-out settings"));
  }

  // Each upper bound equals the limit in that field's range message; every lower bound is 0.
  void upDownControlsStepWithinTheirRanges_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("upDown");
    QTest::addColumn<int>("upper");
    QTest::newRow("MTT") << kPortTab << idc::kMtt << idc::kMttUpDown << 255;
    QTest::newRow("ZVP T1") << kTimeoutTab << idc::kZvpT1 << idc::kZvpT1UpDown << 5000;
    QTest::newRow("Verify") << kTimeoutTab << idc::kVerify << idc::kVerifyUpDown << 600;
    QTest::newRow("Erase") << kTimeoutTab << idc::kEraseTimeout << idc::kEraseTimeoutUpDown << 600;
    QTest::newRow("Sync") << kTimeoutTab << idc::kEraseSyncDelay << idc::kEraseSyncDelayUpDown
                          << 10000;
  }
  void upDownControlsStepWithinTheirRanges() {
    QFETCH(int, tab);
    QFETCH(int, edit);
    QFETCH(int, upDown);
    QFETCH(int, upper);
    engine::ConnectionSettings s = ReleaseSettings();
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    dlg.Tabs().setCurrentIndex(tab);
    // The up-down control is found by id on the shown page and must be bound to the edit of the
    // same row.
    auto* arrows = qobject_cast<UpDownControl*>(dlg.ShownPage()->Control(upDown));
    QLineEdit* field = EditOf(dlg, edit);
    QVERIFY(arrows != nullptr);
    QCOMPARE(&arrows->Buddy(), field);
    QCOMPARE(arrows->Lower(), 0);
    QCOMPARE(arrows->Upper(), upper);
    // At the edit's right edge, inside the edit's template width.
    QCOMPARE(arrows->geometry().left(), field->geometry().right() + 1);
    QCOMPARE(arrows->geometry().top(), field->geometry().top());

    // Up from upper-1 reaches upper, and a further Up is held there. Step(-1) then goes back to
    // upper-1.
    field->setText(QString::number(upper - 1));
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->text(), QString::number(upper));
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->text(), QString::number(upper));  // held at the top
    arrows->Step(-1);
    QCOMPARE(field->text(), QString::number(upper - 1));
    field->setText(QStringLiteral("0"));
    // Down from 0 stays at 0.
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->text(), QStringLiteral("0"));
    // Out of range, the arrows start from the nearest bound.
    field->setText(QString::number(upper + 50));
    // For example, with upper 255 the text 305 is clamped to 255, then Down gives 254.
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->text(), QString::number(upper - 1));
    // The edits take digits only.
    field->clear();
    // Letters, the minus sign and the space are refused as typed, so only "123" remains.
    QTest::keyClicks(field, QStringLiteral("1a-2 3"));
    QCOMPARE(field->text(), QStringLiteral("123"));
  }

  // ReadDecimal trims blanks and keeps a sign. Any other non-digit, or a sign alone, gives 0.
  // Values beyond int are clamped to INT_MAX or INT_MIN.
  void readDecimal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("digits") << "4711" << 4711;
    QTest::newRow("blanks around") << "  42 " << 42;
    QTest::newRow("negative") << "-17" << -17;
    QTest::newRow("letters") << "12ab" << 0;
    QTest::newRow("sign only") << "-" << 0;
    QTest::newRow("too large") << "99999999999999999999" << 2147483647;
    QTest::newRow("too small") << "-99999999999" << int(-2147483647 - 1);
  }
  void readDecimal() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ReadDecimal(text), value);
  }
};

QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
