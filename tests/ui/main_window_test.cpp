// The main window: start-up states and texts in both modes, the Advanced
// box, the rack and slot lists, Escape and close, the profile written on
// close, and the services the engine uses.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "dialog_units.h"
#include "engine/run_state.h"
#include "engine/window_services.h"
#include "main_template.h"
#include "ui_harness.h"
#include "ui_state.h"
#include "update_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::ReleaseOptions;
using ui_test::Sandbox;
using ui_test::Items;
using ui_test::TextOf;

namespace {

// isEnabled is also false when a parent widget is disabled, so a control inside a disabled group
// reads as disabled.
bool Enabled(const CUpdateDlg& dlg, int id) { return dlg.Control(id)->isEnabled(); }

// Returns nullptr when the id names no drop-down list.
QComboBox* List(const CUpdateDlg& dlg, int id) { return qobject_cast<QComboBox*>(dlg.Control(id)); }

// The step-2 label's top edge as the template places it.
int Step2TemplateTop(const CUpdateDlg& dlg) { return DialogUnits(dlg.font()).Y(55); }

}  // namespace

// Each test makes its own Sandbox and writes the release and profile before building the window,
// since the window's state is checked right after construction.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IntroduceToDesktop(*qApp); }

  void startsNotReadyWithoutFirmwareInBasicMode() {
    Sandbox box;
    // A Basic-mode profile and no release: nothing can be updated, so Update, Settings and the EMF
    // icon are off.
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tessaran"));
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QString());
    QCOMPARE(TextOf(dlg, idc::kUpdate), QStringLiteral("&Update"));
    QVERIFY(!Enabled(dlg, idc::kUpdate));
    QVERIFY(!Enabled(dlg, idc::kSettings));
    QVERIFY(!Enabled(dlg, idc::kEmfIcon));
    QVERIFY(dlg.Control(idc::kEmfIcon)->isHidden());
    QVERIFY(Enabled(dlg, idc::kQuit));
    QVERIFY(Enabled(dlg, idc::kComPort));
    for (int id : {idc::kBlocks, idc::kBytes}) {
      QCOMPARE(TextOf(dlg, id), QStringLiteral("----/----"));
      QVERIFY(!Enabled(dlg, id));
    }
    QCOMPARE(TextOf(dlg, idc::kPercent), QStringLiteral("0%"));
    QVERIFY(!Enabled(dlg, idc::kPercent));
    QCOMPARE(TextOf(dlg, idc::kStepsGroup), QStringLiteral("Steps to Update Firmware"));
    // Basic mode shows the three step labels and hides the file icons, hint and frames; the
    // first-run test below checks Advanced mode's reverse.
    for (int id : {idc::kStep1, idc::kStep2, idc::kStep3}) QVERIFY(!dlg.Control(id)->isHidden());
    for (int id : {idc::kDatIcon, idc::kHint, idc::kDatFrame, idc::kEmfFrame}) {
      QVERIFY(dlg.Control(id)->isHidden());
    }
    QCOMPARE(Items(List(dlg, idc::kComPort)),
             QStringList({"COM1", "COM2", "COM3", "COM4"}));
    // The window's own menu offers the About item, and the serial ports after it.
    QCOMPARE(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(dlg.actions().size(), 2);
    QCOMPARE(dlg.actions().front()->text(), QStringLiteral("&About Tessaran..."));
  }

  void firstRunIsAdvancedAndAsksForTheDatFile() {
    Sandbox box;
    ui_test::WriteRelease(box.Work());  // ignored in Advanced mode
    CUpdateDlg dlg(ui_test::Resources());
    // No profile is saved, so Advanced is on from the start.
    QVERIFY(qobject_cast<QCheckBox*>(dlg.Control(idc::kAdvanced))->isChecked());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Select DAT File"));
    QCOMPARE(TextOf(dlg, idc::kStepsGroup), QStringLiteral("Firmware File Selection"));
    for (int id : {idc::kDatIcon, idc::kEmfIcon, idc::kHint}) QVERIFY(!dlg.Control(id)->isHidden());
    for (int id : {idc::kStep1, idc::kStep2, idc::kStep3}) QVERIFY(dlg.Control(id)->isHidden());
    QVERIFY(!Enabled(dlg, idc::kEmfIcon));
  }

  void validReleaseInTheWorkingDirectoryIsReady() {
    Sandbox box;
    ui_test::WriteRelease(box.Work(), {.emfs = 2, .records = 7});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral(" DEMO-1.00"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Ready to update"));
    QVERIFY(Enabled(dlg, idc::kUpdate));
    QVERIFY(Enabled(dlg, idc::kSettings));
    auto* bar = qobject_cast<QProgressBar*>(dlg.Control(idc::kProgress));
    QCOMPARE(bar->minimum(), 0);
    // Two EMF files of seven records each give the bar's maximum of 14.
    QCOMPARE(bar->maximum(), 14);
    QCOMPARE(bar->value(), 0);
    // In Basic mode the DAT path is the work directory's firmware.dat.
    QCOMPARE(dlg.Descriptor().DATPath, box.Work() + "firmware.dat");
    // A direct update: one-line step 2, moved down, no rack or slot.
    QCOMPARE(TextOf(dlg, idc::kStep2), QStringLiteral("2. Select the COM port."));
    // A direct update puts the one-line step 2 five pixels below its template top; an indirect
    // release keeps it at the template top, as the next test shows.
    QCOMPARE(dlg.Control(idc::kStep2)->y(), Step2TemplateTop(dlg) + 5);
    for (int id : {idc::kRack, idc::kSlot, idc::kRackLabel, idc::kSlotLabel}) {
      QVERIFY(!Enabled(dlg, id));
    }
  }

  void savedPortStaysWhileRackAndSlotAreReset() {
    Sandbox box;
    ui_test::WriteRelease(box.Work(),
                          {.keys = {{"IndirectUpgrade", "YES"}, {"MaxRacks", "3"}, {"MaxSlots", "5"}}});
    // Port 2, rack 1 and slot 4 are saved; only the port survives, while rack and slot go back to
    // their first entries.
    UserSettings saved = ui_test::BasicMode();
    saved.ComPort = 2;
    saved.Rack = 1;
    saved.Slot = 4;
    box.SaveUser(saved);
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(List(dlg, idc::kComPort)->currentIndex(), 2);
    // MaxRacks 3 gives three entries, the first named Main; MaxSlots 5 gives slots numbered 1 to
    // 5.
    QCOMPARE(Items(List(dlg, idc::kRack)), QStringList({"Main", "1", "2"}));
    QCOMPARE(Items(List(dlg, idc::kSlot)), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(List(dlg, idc::kRack)->currentIndex(), 0);
    QCOMPARE(List(dlg, idc::kSlot)->currentIndex(), 0);
    QCOMPARE(TextOf(dlg, idc::kStep2),
             QStringLiteral("2. Select the COM port and the\n    rack and slot of the target."));
    QCOMPARE(dlg.Control(idc::kStep2)->y(), Step2TemplateTop(dlg));
    for (int id : {idc::kRack, idc::kSlot, idc::kRackLabel, idc::kSlotLabel}) {
      QVERIFY(Enabled(dlg, id));
    }
  }

  void rackAndSlotListsStayWithinTheGatewayAddress() {
    Sandbox box;
    ui_test::WriteRelease(box.Work(), {.keys = {{"IndirectUpgrade", "YES"},
                                                {"MaxRacks", "2000000000"},
                                                {"MaxSlots", "2000000000"}}});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    // Counts of two billion are capped: 16 racks, Main then 1 to 15, and 31 slots, 1 to 31.
    QCOMPARE(List(dlg, idc::kRack)->count(), 16);
    QCOMPARE(List(dlg, idc::kRack)->itemText(15), QStringLiteral("15"));
    QCOMPARE(List(dlg, idc::kSlot)->count(), 31);
    QCOMPARE(List(dlg, idc::kSlot)->itemText(30), QStringLiteral("31"));
  }

  void advancedOffAndOnRestoresTheChosenFiles() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    const std::string dat = ui_test::WriteRelease(release);
    UserSettings saved;
    saved.Advanced = 1;
    saved.DATPath = dat;
    saved.EMFDir = box.MakeDir("elsewhere");  // wrong: the DAT file's directory is tried next
    box.SaveUser(saved);
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(dlg.Descriptor().EMFDir, release);

    auto* advanced = qobject_cast<QCheckBox*>(dlg.Control(idc::kAdvanced));
    QTest::mouseClick(advanced, Qt::LeftButton);  // off: no firmware.dat in the work directory
    QVERIFY(!advanced->isChecked());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QString());
    QCOMPARE(TextOf(dlg, idc::kStepsGroup), QStringLiteral("Steps to Update Firmware"));

    // Turning Advanced on again brings back the DAT path and the EMF directory that was found, not
    // the saved one.
    QTest::mouseClick(advanced, Qt::LeftButton);  // on again: the files come back
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QCOMPARE(dlg.Descriptor().DATPath, dat);
    QCOMPARE(dlg.Descriptor().EMFDir, release);
    QCOMPARE(TextOf(dlg, idc::kStepsGroup), QStringLiteral("Firmware File Selection"));
  }

  void advancedSwitchedOnTheFirstTimeShowsNoFiles() {
    Sandbox box;
    ui_test::WriteRelease(box.Work());
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
    QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Select DAT File"));
    // The Basic-mode DAT path came from the work directory; switching to Advanced with no saved
    // path leaves it empty.
    QVERIFY(dlg.Descriptor().DATPath.empty());
  }

  void validDatWithoutEmfFilesAsksForThem() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    UserSettings saved;
    // The DAT file is valid but its EMF files are not written, so the EMF icon and Settings are
    // offered while Update stays off.
    saved.DATPath = ui_test::WriteRelease(release, {.writeEmfs = false});
    box.SaveUser(saved);
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO EMF FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Select EMF File"));
    QVERIFY(Enabled(dlg, idc::kEmfIcon));
    QVERIFY(Enabled(dlg, idc::kSettings));
    QVERIFY(!Enabled(dlg, idc::kUpdate));
  }

  void escapeNeverClosesTheWindow() {
    Sandbox box;
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // Escape goes both to the window and to the Help button, and neither closes it.
    QTest::keyClick(dlg.Control(idc::kHelp), Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
  }

  void aRunningUpdateCannotBeClosedAndAbortWaitsForTheWorker() {
    Sandbox box;
    ui_test::WriteRelease(box.Work());
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    // The state is set directly, with no worker running, to check what a running update locks.
    dlg.SetUiState(UiState::UiConnecting);
    QCOMPARE(TextOf(dlg, idc::kUpdate), QStringLiteral("&Abort"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Connecting ..."));
    for (int id : {idc::kQuit, idc::kComPort, idc::kComPortLabel, idc::kAdvanced, idc::kSettings}) {
      QVERIFY(!Enabled(dlg, id));
    }
    // close() returns false while an update runs, and the window stays up.
    QVERIFY(!dlg.close());
    QVERIFY(dlg.isVisible());

    // The engine's run state is set by hand, so the Abort click finds a connecting run and turns
    // it into AbortRequested.
    dlg.Engine().SetRunState(engine::RunState::Connecting);
    QTest::mouseClick(dlg.Control(idc::kUpdate), Qt::LeftButton);
    QCOMPARE(dlg.CurrentUiState(), UiState::UiAborting);
    QCOMPARE(dlg.Engine().GetRunState(), engine::RunState::AbortRequested);
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Aborting, please wait ..."));
    QVERIFY(!Enabled(dlg, idc::kUpdate));
    // While aborting, close and Escape are still refused.
    QVERIFY(!dlg.close());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
  }

  void closingSavesTheUsersChoices() {
    Sandbox box;
    const std::string release = box.MakeDir("release");
    UserSettings saved;
    saved.DATPath = ui_test::WriteRelease(release);
    box.SaveUser(saved);
    {
      CUpdateDlg dlg(ui_test::Resources());
      dlg.show();
      List(dlg, idc::kComPort)->setCurrentIndex(3);
      QVERIFY(dlg.close());
      QVERIFY(!dlg.isVisible());
    }
    const UserSettings s = box.LoadUser();
    // Advanced was left at its default in the saved profile and is written back as 1; rack and
    // slot are 0, and the EMF directory is the DAT file's.
    QCOMPARE(s.Advanced, 1);
    QCOMPARE(s.ComPort, 3);
    QCOMPARE(s.Rack, 0);
    QCOMPARE(s.Slot, 0);
    QCOMPARE(s.DATPath, saved.DATPath);
    QCOMPARE(s.EMFDir, release);
  }

  void closingWithoutAValidDatSavesTheLastEmfDirectoryOnly() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    {
      CUpdateDlg dlg(ui_test::Resources());
      // Closing a window that was never shown still writes the profile; with no valid DAT file the
      // path is empty and the EMF directory is the work directory.
      QVERIFY(dlg.close());
    }
    const UserSettings s = box.LoadUser();
    QCOMPARE(s.Advanced, 0);
    QCOMPARE(s.DATPath, std::string());
    QCOMPARE(s.EMFDir, box.Work());
  }

  void quitPostsACloseRequest() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    // The click only posts the close, so the window is still up; WaitFor then runs events until it
    // hides, and by then the profile is written.
    QTest::mouseClick(dlg.Control(idc::kQuit), Qt::LeftButton);
    QVERIFY(dlg.isVisible());  // posted, not yet handled
    QVERIFY(ui_test::WaitFor([&] { return !dlg.isVisible(); }));
    QCOMPARE(box.LoadUser().Advanced, 0);
  }

  void anOutdatedProfileIsDeletedAtStartUp() {
    Sandbox box;
    {
      QFile file(QString::fromStdString(box.ProfilePath()));
      QVERIFY(file.open(QIODevice::WriteOnly));
      // A Version=2 profile with the user's section and one other section.
      file.write(QStringLiteral("[Tessaran]\nVersion=2\n[%1]\nAdvanced=0\nComPort=3\n[other]\nSlot=2\n")
                     .arg(QString::fromStdString(box.UserSection()))
                     .toUtf8());
    }
    CUpdateDlg dlg(ui_test::Resources());
    // The outdated profile is dropped: the port falls back to index 0, Advanced is on as on a
    // first run, and the file holds only the Version=3 header.
    QCOMPARE(List(dlg, idc::kComPort)->currentIndex(), 0);
    QVERIFY(qobject_cast<QCheckBox*>(dlg.Control(idc::kAdvanced))->isChecked());
    QFile file(QString::fromStdString(box.ProfilePath()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Tessaran]\nVersion=3\n"));
  }

  void theApplicationRunsTheMainWindowUntilItCloses() {
    Sandbox box;
    CUpdaterApp app(*qApp);
    QStringList shown;
    bool wasMain = false;
    // The timer fires 50 ms after Run's event loop starts, records the visible top-level windows
    // and closes the main window, which ends Run.
    QTimer::singleShot(50, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) shown << w->windowTitle();
      }
      wasMain = app.mainDialog != nullptr && app.mainDialog->isVisible();
      app.mainDialog->close();
    });
    // Run returns 0 once the main window closes, and leaves mainDialog null.
    QCOMPARE(app.Run(), 0);
    QCOMPARE(shown, QStringList({"Tessaran"}));
    QVERIFY(wasMain);
    QVERIFY(app.mainDialog == nullptr);
    QVERIFY(QFile::exists(QString::fromStdString(box.ProfilePath())));
    // The resources hold 30 animation frames, the last not null, and a busy cursor at index 2.
    QCOMPARE(app.Resources().animationFrames.size(), size_t(30));
    QVERIFY(!app.Resources().animationFrames[29].isNull());
    QCOMPARE(app.Resources().cursors[2].shape(), Qt::BusyCursor);
  }

  void servicesForTheEngine() {
    Sandbox box;
    ui_test::WriteRelease(box.Work(), {.keys = {{"IndirectUpgrade", "YES"}, {"EZOMFTimeout", "15"}}});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    engine::WindowServices& services = dlg.Services();
    QCOMPARE(services.GetSelectedRack(), 0);
    QCOMPARE(services.GetSelectedSlot(), 1);  // "Main", "1"
    List(dlg, idc::kRack)->setCurrentIndex(2);
    QCOMPARE(services.GetSelectedRack(), 2);
    QCOMPARE(services.GetSelectedSlot(), 0);  // rack "2", slot "1"
    // EZOMFTimeout 15 in the release gives 15000 ms for timeout 2, while timeout 1, with no key of
    // its own here, gives 3000 ms.
    QCOMPARE(services.GetTimeoutMs(2), 15000);
    QCOMPARE(services.GetTimeoutMs(1), 3000);

    services.SetBusyCursor(engine::kCursorArrowHourglass);
    QCOMPARE(dlg.cursor().shape(), Qt::BusyCursor);
    // An id the window does not map, such as 7, gives the arrow cursor.
    services.SetBusyCursor(7);
    QCOMPARE(dlg.cursor().shape(), Qt::ArrowCursor);
    // From the worker's thread the cursor is queued to the window's thread;
    // the worker does not wait for it.
    std::thread([&] { services.SetBusyCursor(engine::kCursorHourglass); }).join();
    QCOMPARE(dlg.cursor().shape(), Qt::ArrowCursor);
    QTRY_COMPARE(dlg.cursor().shape(), Qt::WaitCursor);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
