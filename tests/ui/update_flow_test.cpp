// Whole updates from the main window against the stand-in target: success
// with both answers to "update another device?", an abort, a failure with
// its status dialog, and the worker's CPU state box and password dialog
// shown on the window's thread.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <future>

#include "engine/run_state.h"
#include "main_template.h"
#include "password_dlg.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"
#include "zvpsim/simulator.h"

using namespace ui;
using ui_test::ModalAnswerer;
using ui_test::Sandbox;
using ui_test::TextOf;

namespace {

// Stored as the user's port choice in Rig; the simulator is started on kComIndex + 1.
constexpr int kComIndex = 2;  // "COM3"
// Limit for waits that span a whole update, longer than WaitFor's default of ten seconds.
constexpr int kRunTimeoutMs = 30000;

// Collects the window titles while it lives.
class TitleLog : public QObject {
 public:
  // Holds a reference to the window, so the log must be destroyed first; the tests declare it
  // after the Rig.
  explicit TitleLog(QWidget& window) : window_(window) { window.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning false lets the event go on to the window; the title is read from the window when
    // the event arrives.
    if (event->type() == QEvent::WindowTitleChange) titles << window_.windowTitle();
    return false;
  }
  QStringList titles;

 private:
  QWidget& window_;
};

// What a status dialog showed, read before its OK is pressed.
struct StatusSeen {
  // Filled by ReadStatusAndClose; shown tells whether a status dialog arrived at all.
  QString message, major, minor;
  bool shown = false;
};

// seen is captured by reference, so it must outlive the answerer's use of this step; the tests
// declare it before the answerer. If the modal window is not a CUpdateStatusDlg, the step leaves
// it open, and after enough polls the answerer closes it and lists it as unexpected. The three
// texts are read before accept() so they are taken while the dialog is still open.
ModalAnswerer::Step ReadStatusAndClose(StatusSeen& seen) {
  return [&seen](QWidget* modal) {
    auto* dlg = qobject_cast<CUpdateStatusDlg*>(modal);
    if (dlg == nullptr) return;
    seen.shown = true;
    seen.message = TextOf(dlg->Control(idc::kFailureText));
    seen.major = TextOf(dlg->Control(idc::kMajorCode));
    seen.minor = TextOf(dlg->Control(idc::kMinorCode));
    dlg->accept();
  };
}

// Members are destroyed in reverse order, so the window and the simulator go before the sandbox
// restores the directory and the environment.
struct Rig {
  Sandbox box;
  std::unique_ptr<zvpsim::Simulator> sim;
  std::unique_ptr<CUpdateDlg> dlg;

  explicit Rig(const zvpsim::Scenario& scenario, ui_test::ReleaseOptions release = {}) {
    // The release is written into the working directory and the user's settings are saved before
    // the window is built, which is when the window reads them; a failed release or simulator
    // start only logs a warning and the later checks fail.
    ui_test::WriteRelease(box.Work(), release);
    UserSettings s = ui_test::BasicMode();
    s.ComPort = kComIndex;
    box.SaveUser(s);
    sim = std::make_unique<zvpsim::Simulator>(scenario);
    std::string error;
    if (sim->Start(kComIndex + 1, &error) != 0) qWarning("simulator: %s", error.c_str());
    dlg = std::make_unique<CUpdateDlg>(ui_test::Resources());
    dlg->show();
  }
  QWidget* Control(int id) const { return dlg->Control(id); }
  // Pumps events until the window reports UiReady, for up to kRunTimeoutMs.
  bool WaitReady() const {
    return ui_test::WaitFor([this] { return dlg->CurrentUiState() == UiState::UiReady; },
                            kRunTimeoutMs);
  }
};

// Compared to the whole text of the message box shown after a successful update.
const char* kSuccessText =
    "Firmware Update SUCCESSFUL!!\n\nIf required, please power-cycle\nor reset the target "
    "device.\n\nWould you like to update another device?";

}  // namespace

class UpdateFlowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test slot.
  void initTestCase() { IntroduceToDesktop(*qApp); }

  void aWholeUpdateAndYesKeepsTheWindowReady() {
    // Two images of twelve records each give 24 records in all, which the title percentages and
    // the stored-record count below rely on.
    Rig rig(zvpsim::Scenario{}, {.emfs = 2, .records = 12, .recordSize = 300});
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiReady);
    TitleLog log(*rig.dlg);
    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Yes);

    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    // Checked straight after the click, before any event is processed, so the button text and
    // status line change while the click is handled.
    QCOMPARE(TextOf(rig.Control(idc::kUpdate)), QStringLiteral("&Abort"));
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Connecting ..."));
    QVERIFY(ui_test::WaitFor(
        [&] { return answerer.AllStepsDone() && rig.dlg->CurrentUiState() == UiState::UiReady; },
        kRunTimeoutMs));
    // Record runs at the start of each answer step, so Boxes normally already holds the box once
    // all steps are done.
    QVERIFY(ui_test::WaitFor([&] { return !answerer.Boxes().empty(); }));

    const ui_test::SeenBox& box = answerer.Boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Update Status"));
    QCOMPARE(box.text, QString::fromUtf8(kSuccessText));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.owner, rig.dlg.get());
    QVERIFY(answerer.Unexpected().isEmpty());

    const zvpsim::TargetState target = rig.sim->State();
    QVERIFY(target.cpuFlash.verified);
    // 24 records, less the end record of the first file and the
    // identification record of the second, which are not sent.
    QCOMPARE(target.cpuFlash.recordsStored, 22);

    // Yes: the window stays, ready for the next device.
    QVERIFY(rig.dlg->isVisible());
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Update SUCCESSFUL!"));
    QVERIFY(rig.Control(idc::kUpdate)->isEnabled());
    QCOMPARE(TextOf(rig.Control(idc::kUpdate)), QStringLiteral("&Update"));
    QCOMPARE(rig.dlg->windowTitle(), QStringLiteral("Tessaran"));
    QVERIFY(log.titles.contains(QStringLiteral("[4%] Tessaran")));  // 1 of 24
    // The last progress messages may arrive after the worker's end and are
    // dropped then; the title only ever climbs.
    int last = 0;
    // The last title is left out because it has no percentage. For "[4%] ..." the % sign is at
    // index 2, so mid(1, 1) gives "4".
    for (const QString& title : log.titles.mid(0, log.titles.size() - 1)) {
      const int percent = title.mid(1, title.indexOf(u'%') - 1).toInt();
      QVERIFY2(percent >= last, qPrintable(log.titles.join(u',')));
      last = percent;
    }
    QCOMPARE(log.titles.last(), QStringLiteral("Tessaran"));
    // The progress bar is back at 0 once the window is ready again.
    QCOMPARE(qobject_cast<QProgressBar*>(rig.Control(idc::kProgress))->value(), 0);  // ready again
  }

  void noAfterSuccessClosesTheProgramAndSavesTheProfile() {
    Rig rig(zvpsim::Scenario{});
    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::No);
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    // Answering No closes the window, so the test waits for it to become hidden instead of for
    // UiReady.
    QVERIFY(ui_test::WaitFor([&] { return !rig.dlg->isVisible(); }, kRunTimeoutMs));
    QCOMPARE(answerer.Boxes().size(), size_t(1));
    QVERIFY(rig.sim->State().cpuFlash.verified);
    const UserSettings saved = rig.box.LoadUser();
    QCOMPARE(saved.ComPort, kComIndex);
    QCOMPARE(saved.Advanced, 0);
    // Relies on the default release written by Rig having a DAT file named firmware.dat in the
    // working directory.
    QCOMPARE(saved.DATPath, rig.box.Work() + "firmware.dat");
  }

  void aReleaseCutShortAfterItWasChosenIsRefusedBeforeAnythingIsSent() {
    Rig rig(zvpsim::Scenario{}, {.emfs = 2, .records = 8, .recordSize = 100});
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiReady);
    // Another program cuts the second image short while the window waits.
    const std::string image = rig.box.Work() + "image2.emf";
    // The second image loses its last 50 bytes after the window has already accepted the release,
    // so the error can come only from checks made when Update is pressed.
    std::filesystem::resize_file(image, std::filesystem::file_size(image) - 50);

    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Ok);
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor([&] { return answerer.AllStepsDone(); }));
    QCOMPARE(answerer.Boxes().size(), size_t(1));
    QCOMPARE(answerer.Boxes().front().caption, QStringLiteral("File Error"));
    QVERIFY2(answerer.Boxes().front().detail.contains(QStringLiteral("image2.emf")),
             qPrintable(answerer.Boxes().front().detail));
    // A refused release leaves the window not ready, with the button back to Update.
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(rig.Control(idc::kUpdate)), QStringLiteral("&Update"));
    // Not even an attach reached the target.
    const zvpsim::TargetState target = rig.sim->State();
    QCOMPARE(target.attaches, 0);
    QCOMPARE(target.cpuFlash.erases, 0);
    QVERIFY(answerer.Unexpected().isEmpty());
  }

  void abortDuringTheEraseEndsWithTheAbortReport() {
    zvpsim::Scenario scenario;
    // A slow erase keeps the run in its transfer state long enough for the second click to land
    // during the erase.
    scenario.eraseMs = 1500;
    Rig rig(scenario);
    StatusSeen status;
    ModalAnswerer answerer;
    answerer.Then(ReadStatusAndClose(status));

    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor([&] { return rig.dlg->CurrentUiState() == UiState::UiTransferring; },
                             kRunTimeoutMs));
    // 0/6 follows from the default release of six records.
    QCOMPARE(TextOf(rig.Control(idc::kBlocks)), QStringLiteral("0/6"));
    QVERIFY(rig.Control(idc::kBlocks)->isEnabled());
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    // The abort state is set while the second click is handled, with no events processed in
    // between.
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiAborting);
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Aborting, please wait ..."));
    QVERIFY(!rig.Control(idc::kUpdate)->isEnabled());
    // close() returns false while the abort is in progress; once the window is ready again, the
    // close at the end of the test is accepted.
    QVERIFY(!rig.dlg->close());

    QVERIFY(rig.WaitReady());
    QVERIFY(status.shown);
    QCOMPARE(status.message, QStringLiteral("The firmware update process has been aborted by the "
                                            "user.\n\nThe target device will not function properly "
                                            "until its firmware has been updated successfully."));
    QCOMPARE(status.major, QStringLiteral("---"));
    QCOMPARE(status.minor, QStringLiteral("---"));
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Ready to update"));
    QCOMPARE(rig.dlg->windowTitle(), QStringLiteral("Tessaran"));
    QVERIFY(!rig.sim->State().cpuFlash.verified);
    QVERIFY(rig.dlg->close());
  }

  void aRefusedRecordShowsItsMessageAndCodes() {
    zvpsim::Scenario scenario;
    zvpsim::Fault fault;
    fault.kind = zvpsim::FaultKind::kErrorReply;
    fault.request = zvpsim::Request::kStoreRecord;
    // The target refuses the third record with major code 19 and minor code 0xFA, which the status
    // dialog shows in decimal as 250.
    fault.record = 3;
    fault.major = 19;
    fault.minor = 0xFA;
    scenario.faults.push_back(fault);
    Rig rig(scenario);
    StatusSeen status;
    ModalAnswerer answerer;
    answerer.Then(ReadStatusAndClose(status));
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor([&] { return status.shown; }, kRunTimeoutMs));
    QVERIFY(rig.WaitReady());
    QCOMPARE(status.message,
             QStringLiteral("Unable to store firmware to target.\n\nUpdate error: Bad EMF record checksum"));
    QCOMPARE(status.major, QStringLiteral("19"));
    QCOMPARE(status.minor, QStringLiteral("250"));
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Ready to update"));
  }

  void aWorkerLateToStartNeverRunsAndTheNextUpdateRuns() {
    Rig rig(zvpsim::Scenario{});
    std::promise<void> letGo;
    // The worker is given 50 ms to start, while the entry hook blocks its thread until letGo is
    // set, so the start always times out.
    rig.dlg->Worker().SetStartWaitMsForTesting(50);
    rig.dlg->Worker().SetThreadEntryHookForTesting(
        [held = letGo.get_future().share()] { held.wait(); });
    StatusSeen status;
    ModalAnswerer answerer;
    answerer.Then(ReadStatusAndClose(status));

    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    // No wait is needed: the status dialog ran its own event loop during the click, the answerer's
    // polls answered it there, and the click returned only after that.
    QVERIFY(status.shown);
    QCOMPARE(status.message, QStringLiteral("The operating system is running low on resources. "
                                            "Please try closing some applications and try again."));
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiReady);

    // The late worker gets going now, and ends without running an update.
    letGo.set_value();
    // Join waits for the released thread to end, and processEvents delivers anything it queued for
    // the window before the checks.
    rig.dlg->Worker().Join();
    QCoreApplication::processEvents();
    QCOMPARE(rig.sim->State().attaches, 0);
    QCOMPARE(rig.dlg->Engine().GetRunState(), engine::RunState::Idle);
    QCOMPARE(rig.dlg->CurrentUiState(), UiState::UiReady);
    QCOMPARE(TextOf(rig.Control(idc::kStatusLine)), QStringLiteral("Ready to update"));

    // The next Update runs a whole update.
    rig.dlg->Worker().SetThreadEntryHookForTesting(nullptr);
    rig.dlg->Worker().SetStartWaitMsForTesting(engine::kWorkerStartWaitMs);
    answerer.ThenAnswer(QMessageBox::Yes);
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor(
        [&] { return answerer.AllStepsDone() && rig.dlg->CurrentUiState() == UiState::UiReady; },
        kRunTimeoutMs));
    QVERIFY(rig.sim->State().cpuFlash.verified);
    QVERIFY(answerer.Unexpected().isEmpty());
  }

  void theWorkersCpuStateQuestionIsAskedByTheWindow() {
    zvpsim::Scenario scenario;
    // A target CPU state of 0 makes the worker ask the mismatch question, which the window shows
    // as a warning owned by the main window.
    scenario.cpuState = 0;  // RUN/ENABLED
    Rig rig(scenario);
    StatusSeen status;
    ModalAnswerer answerer;
    // The first step answers the CPU state box with No; the second reads the status dialog that
    // follows the cancellation.
    answerer.ThenAnswer(QMessageBox::No).Then(ReadStatusAndClose(status));
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor([&] { return status.shown; }, kRunTimeoutMs));
    QVERIFY(rig.WaitReady());
    const ui_test::SeenBox& box = answerer.Boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QVERIFY(box.text.startsWith(QStringLiteral("CPU STATE MISMATCH\n\nCurrent CPU State: RUN/ENABLED\n\n")));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.owner, rig.dlg.get());
    QCOMPARE(status.message, QStringLiteral("The firmware update process has been cancelled by the user."));
  }

  void thePasswordDialogTakesTriesUntilTheRightPassword() {
    zvpsim::Scenario scenario;
    // Only SECRET is accepted, so the first try with WRONG is refused.
    scenario.passwords[4] = "SECRET";
    Rig rig(scenario);
    QString incorrectCaption;
    bool selectedAfterRefusal = false;
    ModalAnswerer answerer;
    auto type = [](QWidget* modal, const char* text) {
      auto* dlg = qobject_cast<CPasswordDlg*>(modal);
      auto* edit = qobject_cast<QLineEdit*>(dlg->Control(idc::kPasswordEdit));
      edit->setText(QString::fromUtf8(text));
      QTest::mouseClick(dlg->Control(idc::kContinue), Qt::LeftButton);
    };
    // The steps match four windows in order: the password dialog, the refusal box, the password
    // dialog again and the success box. The dialog counts as a new window the second time because
    // previous_ then points at the refusal box.
    answerer.Then([&](QWidget* modal) { type(modal, "WRONG"); })
        .Then([&](QWidget* modal) {
          incorrectCaption = modal->windowTitle();
          qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        })
        .Then([&](QWidget* modal) {
          auto* dlg = qobject_cast<CPasswordDlg*>(modal);
          auto* edit = qobject_cast<QLineEdit*>(dlg->Control(idc::kPasswordEdit));
          // Checks that after a refusal the dialog shows with the wrong password selected, ready
          // to be typed over.
          selectedAfterRefusal = edit->selectedText() == QStringLiteral("WRONG");
          type(modal, "SECRET");
        })
        .ThenAnswer(QMessageBox::Yes);
    QTest::mouseClick(rig.Control(idc::kUpdate), Qt::LeftButton);
    QVERIFY(ui_test::WaitFor(
        [&] { return answerer.AllStepsDone() && rig.dlg->CurrentUiState() == UiState::UiReady; },
        kRunTimeoutMs));
    QVERIFY(rig.WaitReady());
    QCOMPARE(incorrectCaption, QStringLiteral("Incorrect password"));
    QVERIFY(selectedAfterRefusal);
    QVERIFY(rig.sim->State().cpuFlash.verified);
    QVERIFY(answerer.Unexpected().isEmpty());
  }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test; the .moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(UpdateFlowTest)
#include "update_flow_test.moc"
