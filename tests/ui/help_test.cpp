// The help: where the program finds its help file, the help window at each
// topic and from each window, beside a modal dialog, with the program's
// pictures; and the manual naming every failure message, status text and
// range message the program shows.
// Mouse clicks go the way of the window system's, so a window that a modal
// dialog blocks does not get them.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "artwork.h"
#include "engine/result_texts.h"
#include "engine/setting_ranges.h"
#include "engine/update_result.h"
#include "help_viewer.h"
#include "main_template.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"

using namespace ui;

namespace {

// The help file's text as the help window shows it, blanks run together.
QString HelpText() {
  QFile file(QStringLiteral(TESSARAN_HELP_SOURCE));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QTextDocument document;
  document.setHtml(QString::fromUtf8(file.readAll()));
  return document.toPlainText().simplified();
}

QString FirstLine(const std::string& text) {
  return QString::fromStdString(text.substr(0, text.find('\n'))).simplified();
}

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    IntroduceToDesktop(*qApp);
    SetHelpFile(QStringLiteral(TESSARAN_HELP_SOURCE));
  }
  void cleanup() { QuitHelp(); }

  void helpFileIsFoundBesideTheProgramOrInItsInstalledPlace() {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    const QString program = root.path() + QStringLiteral("/bin/tessaran");
    // Neither: the name beside the program (the message names it).
    QCOMPARE(HelpFileFor(program), root.path() + QStringLiteral("/bin/tessaran.html"));
    // Installed: share/tessaran beside bin.
    Touch(root.path() + QStringLiteral("/share/tessaran/tessaran.html"));
    QCOMPARE(HelpFileFor(program), root.path() + QStringLiteral("/share/tessaran/tessaran.html"));
    // In the build tree the file lies beside the program, and wins.
    Touch(root.path() + QStringLiteral("/bin/tessaran.html"));
    QCOMPARE(HelpFileFor(program), root.path() + QStringLiteral("/bin/tessaran.html"));
    // Named after the program.
    QCOMPARE(QFileInfo(HelpFileFor(root.path() + QStringLiteral("/bin/other"))).fileName(),
             QStringLiteral("other.html"));
  }

  void eachTopicOpensAtItsHeading_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("heading");
    QTest::newRow("contents") << kHelpContents << "Tessaran Help";
    QTest::newRow("900") << kHelpTopicPortSettings << "Port settings";
    QTest::newRow("1000") << kHelpTopicTimeoutSettings << "Time-out settings";
    QTest::newRow("1100") << kHelpTopicUpdateStatus << "Firmware update status";
  }
  void eachTopicOpensAtItsHeading() {
    QFETCH(int, topic);
    QFETCH(QString, heading);
    // From another topic of the open window, and in a new window.
    ShowHelp(topic == kHelpTopicUpdateStatus ? kHelpContents : kHelpTopicUpdateStatus);
    for (int round = 0; round < 2; ++round) {
      ShowHelp(topic);
      QCOMPARE(ShownHelpTopic(), topic);
      QVERIFY(HelpWindowWidget()->isVisible());
      QCOMPARE(HelpWindowWidget()->windowTitle(), QStringLiteral("Tessaran Help"));
      QCOMPARE(ui_test::HelpTopLine(), heading);
      QuitHelp();
      QCOMPARE(ShownHelpTopic(), -1);
    }
  }

  void helpButtonF1AndTheStatusDialogOpenTheirTopicsAndClosingEndsTheHelp() {
    ui_test::Sandbox box;
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.Control(idc::kHelp), Qt::LeftButton);
    QCOMPARE(ShownHelpTopic(), kHelpContents);
    QCOMPARE(ui_test::HelpTopLine(), QStringLiteral("Tessaran Help"));
    QuitHelp();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(dlg.Control(idc::kQuit), Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpContents);

    engine::FailureInputs in;
    in.result = engine::UpdateResult::kNotConnected;
    CUpdateStatusDlg status(in, &dlg);
    status.show();
    QApplication::setActiveWindow(&status);
    QVERIFY(QTest::qWaitForWindowActive(&status));
    QTest::keyClick(&status, Qt::Key_F1);
    QCOMPARE(ShownHelpTopic(), kHelpTopicUpdateStatus);
    QCOMPARE(ui_test::HelpTopLine(), QStringLiteral("Firmware update status"));
    status.accept();
    // Closing the program tells the help that it is no longer needed.
    QVERIFY(dlg.close());
    QCOMPARE(ShownHelpTopic(), -1);
    QVERIFY(HelpWindowWidget() == nullptr || !HelpWindowWidget()->isVisible());
  }

  void helpOpenedFromAModalDialogCanBeUsedBesideIt() {
    QDialog modal;
    modal.setWindowTitle(QStringLiteral("modal"));
    ui_test::ModalAnswerer answerer;
    QString reached;
    answerer.Then([&](QWidget* shown) {
      ShowHelp(kHelpContents);
      QTextBrowser* browser = HelpBrowser();
      if (!QTest::qWaitForWindowExposed(browser->window())) return;
      // Click the contents' link to the port settings.
      const QTextCursor link = browser->document()->find(QStringLiteral("Port settings"));
      const QPoint at = browser->cursorRect(link).center() - QPoint(8, 0);
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
      ui_test::WaitFor([&] { return !browser->source().fragment().isEmpty(); }, 1000);
      reached = browser->source().fragment();
      qobject_cast<QDialog*>(shown)->accept();
    });
    modal.exec();
    QVERIFY(answerer.AllStepsDone());
    QCOMPARE(reached, QStringLiteral("topic900"));
  }

  void theTextFitsTheWindowsWidth() {
    ShowHelp(kHelpContents);
    QTextBrowser* browser = HelpBrowser();
    QVERIFY(QTest::qWaitForWindowExposed(browser->window()));
    QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
    // Nor does it need a wide window. The view narrows at once; the text is
    // then laid out again in steps, and the scroll bar keeps the old width's
    // range until the last step is done.
    const int wideView = browser->viewport()->width();
    browser->window()->resize(560, 460);
    QTRY_VERIFY(browser->viewport()->width() < wideView);
    QTRY_COMPARE(browser->horizontalScrollBar()->maximum(), 0);
  }

  void theProgramsPicturesAppearInTheHelp() {
    ShowHelp(kHelpContents);
    QTextBrowser* browser = HelpBrowser();
    for (int picture : {kDatNotChosen, kDatChosen, kEmfNotChosen, kEmfChosen, kEmfUnavailable,
                        kFirstAnimationFrame}) {
      const QVariant image =
          browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("art:%1").arg(picture)));
      QVERIFY(image.canConvert<QPixmap>());
      QCOMPARE(image.value<QPixmap>().toImage(), Bitmap(picture).toImage());
    }
    QVERIFY(browser->toHtml().contains(QStringLiteral("art:138")));
  }

  void theManualNamesEveryFailureMessageAndStatusText() {
    const QString help = HelpText();
    QVERIFY(help.size() > 5000);
    for (int32_t code = engine::ResultCode(engine::UpdateResult::kAborted);
         code <= engine::ResultCode(engine::UpdateResult::kFlashParametersFailed); ++code) {
      const auto result = static_cast<engine::UpdateResult>(code);
      if (result == engine::UpdateResult::kCpuStateLocked) continue;  // told in its own message box
      engine::FailureInputs in;
      in.result = result;
      const QString message = FirstLine(engine::ComposeFailureTexts(in).message);
      QVERIFY2(!message.isEmpty() && help.contains(message), qPrintable(message));
    }
    struct Status {
      int32_t result, lastStep;
      uint8_t major, minor;
    };
    QList<Status> statuses = {{22, 4, 0, 0}, {22, 1, 0, 0}, {9, 0, 1, 0}, {22, 0, 1, 0},
                              {22, 0, 0, 0}};
    for (uint8_t minor : {1, 2, 3, 4, 5, 0xFC, 0xFD, 0xFE, 0xFF}) statuses << Status{22, 0, 2, minor};
    for (uint8_t minor : {0x8F, 0xCF, 0xEF, 0xF5, 0xFE}) statuses << Status{22, 0, 5, minor};
    for (uint8_t minor : {0xFB, 0xFC, 0xFD, 0xFE, 0xFF}) statuses << Status{22, 0, 7, minor};
    for (uint8_t minor : {0xF8, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}) statuses << Status{22, 0, 19, minor};
    for (const Status& s : statuses) {
      const QString detail =
          FirstLine(engine::DetailText(static_cast<engine::UpdateResult>(s.result),
                                       engine::ToZvpResult(s.lastStep), s.major, s.minor));
      QVERIFY2(help.contains(detail), qPrintable(detail));
    }
    for (const engine::SettingRange* range :
         {&engine::kMttRange, &engine::kZvpT1Range, &engine::kVerifyTimeoutRange,
          &engine::kEraseTimeoutRange, &engine::kEraseSyncDelayRange}) {
      const QString message = QString::fromStdString(engine::RangeMessage(*range));
      QVERIFY2(help.contains(message), qPrintable(message));
    }
  }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
