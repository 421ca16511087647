// The display of a running update, fed with the worker's four messages as
// posted events: the percentage with its rounding, counters, bar and title;
// messages dropped after an abort or the worker's end; the success box; the
// status dialog's texts and codes.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "engine/run_state.h"
#include "engine/window_messages.h"
#include "help_viewer.h"
#include "main_template.h"
#include "progress_percent.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::ModalAnswerer;
using ui_test::Sandbox;
using ui_test::TextOf;

namespace {

// Reads the bar's current value, assuming the kProgress control is a QProgressBar.
int BarValue(const CUpdateDlg& dlg) {
  return qobject_cast<QProgressBar*>(dlg.Control(idc::kProgress))->value();
}

// Handles every event posted so far.
void Deliver() { QCoreApplication::sendPostedEvents(); }

// A window in the transferring state with a release of `records` records of
// 8 bytes each.
struct Running {
  // Provides the working directory that receives the release, and the user's saved settings.
  Sandbox box;
  std::unique_ptr<CUpdateDlg> dlg;

  // Writes the release, saves basic-mode settings and shows the window. It then delivers the
  // connected message while the engine is Connecting, and only afterwards sets Updating, the state
  // the tests post progress and status in.
  explicit Running(int records, std::vector<std::pair<std::string, std::string>> keys = {}) {
    ui_test::WriteRelease(box.Work(),
                          {.records = records, .recordSize = 8, .keys = std::move(keys)});
    box.SaveUser(ui_test::BasicMode());
    dlg = std::make_unique<CUpdateDlg>(ui_test::Resources());
    dlg->show();
    dlg->SetUiState(UiState::UiConnecting);
    dlg->Engine().SetRunState(engine::RunState::Connecting);
    Post(engine::ConnectedMessage());
    Deliver();
    dlg->Engine().SetRunState(engine::RunState::Updating);
  }
  // Posts a message as the worker does.
  void Post(engine::PostedMessage message) { dlg->Services().PostUpdateMessage(std::move(message)); }
  // Reports `records` records and records * 8 bytes, matching the 8-byte records, and delivers the
  // message at once.
  void Progress(int32_t records) {
    Post(engine::ProgressMessage(records, records * 8));
    Deliver();
  }
};

// The fixed tail of the success box, placed after the release's completion message.
constexpr const char* kSuccessEnd = "\n\nWould you like to update another device?";

}  // namespace

// Each private slot is a Qt Test function. A slot named X_data supplies rows that X reads with
// QFETCH.
class ProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before every other slot.
  void initTestCase() { IntroduceToDesktop(*qApp); }

  // Rounding half up: 1 of 3 is 33.3, giving 33, and 2 of 3 is 66.7, giving 67. 1 of 200 is
  // exactly 0.5, giving 1, and 1 of 8 is 12.5, giving 13, but 1 of 201 is 0.497, giving 0. A total
  // of 0 gives 0. 4000000000 of 1 is capped at 2147483647.
  void percentRoundsHalfUp_data() {
    QTest::addColumn<uint>("records");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("1 of 3") << 1u << 3 << 33;
    QTest::newRow("2 of 3") << 2u << 3 << 67;
    QTest::newRow("3 of 3") << 3u << 3 << 100;
    QTest::newRow("1 of 200: a half goes up") << 1u << 200 << 1;
    QTest::newRow("1 of 8") << 1u << 8 << 13;
    QTest::newRow("1 of 201") << 1u << 201 << 0;
    QTest::newRow("no total") << 5u << 0 << 0;
    QTest::newRow("records beyond any percent") << 4000000000u << 1 << 2147483647;
  }
  void percentRoundsHalfUp() {
    QFETCH(uint, records);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(ProgressPercent(records, total), percent);
  }

  // Once connected, the window is in the transferring state. Counters start at 0 out of the record
  // count and out of the release's total bytes, and the counter, label and percent controls are
  // enabled.
  void connectedStartsTheCounters() {
    Running run(3);
    QCOMPARE(run.dlg->CurrentUiState(), UiState::UiTransferring);
    QCOMPARE(TextOf(run.dlg->Control(idc::kBlocks)), QStringLiteral("0/3"));
    QCOMPARE(TextOf(run.dlg->Control(idc::kBytes)),
             QStringLiteral("0/%1").arg(run.dlg->Descriptor().TotalBytes));
    for (int id : {idc::kBlocks, idc::kBytes, idc::kBlocksLabel, idc::kBytesLabel, idc::kPercent}) {
      QVERIFY(run.dlg->Control(id)->isEnabled());
    }
  }

  // Each message moves the bar by one and shows n/3 blocks and n*8 bytes against the total. The
  // same percent text goes in the label and in brackets before the title.
  void eachProgressMessageMovesBarCountersPercentAndTitle() {
    Running run(3);
    const char* percents[] = {"33%", "67%", "100%"};
    for (int n = 1; n <= 3; ++n) {
      run.Progress(n);
      QCOMPARE(BarValue(*run.dlg), n);
      QCOMPARE(TextOf(run.dlg->Control(idc::kBlocks)), QStringLiteral("%1/3").arg(n));
      QCOMPARE(TextOf(run.dlg->Control(idc::kBytes)),
               QStringLiteral("%1/%2").arg(n * 8).arg(run.dlg->Descriptor().TotalBytes));
      QCOMPARE(TextOf(run.dlg->Control(idc::kPercent)), QString::fromUtf8(percents[n - 1]));
      QCOMPARE(run.dlg->windowTitle(),
               QStringLiteral("[%1] Tessaran").arg(QString::fromUtf8(percents[n - 1])));
    }
  }

  // Rounding as the title shows it: 1 record of 200 is 0.5%, shown as 1%, and 1 of 8 is 12.5%,
  // shown as 13%.
  void theWindowShowsTheRoundingOfLargerReleases_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("title");
    QTest::newRow("200 records") << 200 << QStringLiteral("[1%] Tessaran");
    QTest::newRow("8 records") << 8 << QStringLiteral("[13%] Tessaran");
  }
  void theWindowShowsTheRoundingOfLargerReleases() {
    QFETCH(int, records);
    QFETCH(QString, title);
    Running run(records);
    run.Progress(1);
    QCOMPARE(run.dlg->windowTitle(), title);
  }

  // Two messages that both report record 5 bring the bar to 2. The bar counts messages received,
  // while the blocks counter shows the last message's number.
  void theBarCountsMessagesWhateverTheirNumbers() {
    Running run(8);
    run.Progress(5);
    run.Progress(5);
    QCOMPARE(BarValue(*run.dlg), 2);
    QCOMPARE(TextOf(run.dlg->Control(idc::kBlocks)), QStringLiteral("5/8"));
  }

  // Status text shows while the engine is Updating. Once the state is Idle, a new status message
  // is ignored and the earlier text stays.
  void statusTextsShowOnlyWhileTheWorkerRuns() {
    Running run(3);
    run.Post(engine::StatusMessage("Storing at 38400 baud ..."));
    Deliver();
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Storing at 38400 baud ..."));
    run.dlg->Engine().SetRunState(engine::RunState::Idle);
    run.Post(engine::StatusMessage("Waiting for target to verify firmware ..."));
    Deliver();
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Storing at 38400 baud ..."));
  }

  // While AbortRequested, progress and status messages are dropped: the bar stays at 1, the title
  // at 33% and the status at the aborting text. After Idle, the finished message is handled. The
  // status dialog opens, then the window returns to ready with a plain title and dashes in the
  // counters.
  void messagesAfterAbortAreDroppedUntilTheWorkersReport() {
    Running run(3);
    run.Progress(1);
    // While transferring, the update button acts as Abort.
    QTest::mouseClick(run.dlg->Control(idc::kUpdate), Qt::LeftButton);  // Abort
    QCOMPARE(run.dlg->Engine().GetRunState(), engine::RunState::AbortRequested);
    run.Progress(2);
    run.Post(engine::StatusMessage("Storing at 19200 baud ..."));
    Deliver();
    QCOMPARE(BarValue(*run.dlg), 1);
    QCOMPARE(run.dlg->windowTitle(), QStringLiteral("[33%] Tessaran"));
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Aborting, please wait ..."));

    QString message;
    ModalAnswerer answerer;
    // Runs when the modal status dialog opens: it records the failure text and accepts the dialog,
    // so the handling of the finished message can return.
    answerer.Then([&](QWidget* modal) {
      auto* status = qobject_cast<CUpdateStatusDlg*>(modal);
      message = TextOf(status->Control(idc::kFailureText));
      status->accept();
    });
    // Idle is set before the finished message is posted, as when the worker has ended.
    run.dlg->Engine().SetRunState(engine::RunState::Idle);
    run.Post(engine::FinishedMessage(engine::UpdateResult::kAborted));
    Deliver();
    QVERIFY(message.startsWith(QStringLiteral("The firmware update process has been aborted")));
    QCOMPARE(run.dlg->windowTitle(), QStringLiteral("Tessaran"));
    QCOMPARE(run.dlg->CurrentUiState(), UiState::UiReady);
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Ready to update"));
    QCOMPARE(TextOf(run.dlg->Control(idc::kBlocks)), QStringLiteral("----/----"));
  }

  // The kCpuStateLocked result opens no box at all, and the window goes straight back to ready.
  void result17ShowsNoDialog() {
    Running run(3);
    ModalAnswerer answerer;
    run.dlg->Engine().SetRunState(engine::RunState::Idle);
    run.Post(engine::FinishedMessage(engine::UpdateResult::kCpuStateLocked));
    Deliver();
    QVERIFY(answerer.Boxes().empty());
    QCOMPARE(run.dlg->CurrentUiState(), UiState::UiReady);
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Ready to update"));
  }

  // The release's CompletionMsg, quoted in the file, appears unquoted between the success headline
  // and kSuccessEnd. Answering Yes leaves the window shown.
  void successBoxCarriesTheReleasesCompletionMessage() {
    Running run(3, {{"CompletionMsg", "\"Switch the rack off and on.\""}});
    ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Yes);
    run.dlg->Engine().SetRunState(engine::RunState::Idle);
    run.Post(engine::FinishedMessage(engine::UpdateResult::kOk));
    Deliver();
    QCOMPARE(answerer.Boxes().size(), size_t(1));
    QCOMPARE(answerer.Boxes()[0].text, QStringLiteral("Firmware Update SUCCESSFUL!!\n\n"
                                                      "Switch the rack off and on.") +
                                           QString::fromUtf8(kSuccessEnd));
    QCOMPARE(TextOf(run.dlg->Control(idc::kStatusLine)), QStringLiteral("Update SUCCESSFUL!"));
    QVERIFY(run.dlg->isVisible());
  }

  // Each row gives a result, the last step's result and the target's major and minor status bytes.
  // When shown, the codes appear in decimal. The port-busy and not-started rows show "---" for
  // both, even with status bytes set.
  void statusDialogTextsAndCodes_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("lastStep");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("majorText");
    QTest::addColumn<QString>("minorText");
    QTest::newRow("erase refused, write protected")
        << 21 << 2 << 19 << 255
        << QStringLiteral("Unable to erase FLASH memory on target.\n\nUpdate error: FLASH devices "
                          "write protected.\n\nMake sure the keyswitch is OFF.")
        << QStringLiteral("19") << QStringLiteral("255");
    QTest::newRow("logon, invalid password")
        << 13 << 2 << 5 << 245
        << QStringLiteral("Unable to logon to target.\n\nUpdate error: Invalid password")
        << QStringLiteral("5") << QStringLiteral("245");
    QTest::newRow("port busy: no codes whatever the status")
        << 5 << 2 << 5 << 245
        << QStringLiteral("The selected COM port is either busy or does not exist.")
        << QStringLiteral("---") << QStringLiteral("---");
    QTest::newRow("worker not started")
        << 4 << 0 << 0 << 0
        << QStringLiteral("The operating system is running low on resources. Please try closing "
                          "some applications and try again.")
        << QStringLiteral("---") << QStringLiteral("---");
  }
  void statusDialogTextsAndCodes() {
    QFETCH(int, result);
    QFETCH(int, lastStep);
    QFETCH(int, major);
    QFETCH(int, minor);
    // Ints are converted to the engine's types: ToZvpResult for the step, and uint8_t for the
    // status bytes (255 and 245 both fit).
    engine::FailureInputs in;
    in.result = static_cast<engine::UpdateResult>(result);
    in.lastStepResult = engine::ToZvpResult(lastStep);
    in.majorStatus = static_cast<uint8_t>(major);
    in.minorStatus = static_cast<uint8_t>(minor);
    // Built with no parent; the title is fixed whatever the inputs.
    CUpdateStatusDlg dlg(in, nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Firmware Update Status"));
    // QTEST compares with the named column of the current row.
    QTEST(TextOf(dlg.Control(idc::kFailureText)), "message");
    QTEST(TextOf(dlg.Control(idc::kMajorCode)), "majorText");
    QTEST(TextOf(dlg.Control(idc::kMinorCode)), "minorText");
  }

  // F1 in the main window opens help at the contents, and F1 in the status dialog opens the status
  // topic. Closing the main window also closes help, so no topic is shown afterwards.
  void helpOpensAtTheContentsAndAtTheStatusTopic() {
    Sandbox box;
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    // Waits until the window is exposed, so that it is shown when the F1 key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpContents);
    engine::FailureInputs in;
    in.result = engine::UpdateResult::kNotConnected;
    CUpdateStatusDlg status(in, &dlg);
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    QTest::keyClick(&status, Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpTopicUpdateStatus);
    QVERIFY(dlg.close());
    QCOMPARE(ShownHelpTopic(), -1);  // closing the program lets the help go
  }
};

// Supplies main(), which creates the application and runs every ProgressTest slot. The moc include
// provides the code that Q_OBJECT needs.
QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
