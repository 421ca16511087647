// The windows program on the Linux desktop: it takes the desktop's palette,
// light or dark, with its highlight frames still standing out; it opens a
// release given on its command line in Advanced mode, with the DAT icon's
// checks and messages; and basic mode says where it looked for its release.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "file_dialogs.h"
#include "main_cues.h"
#include "main_template.h"
#include "ui_harness.h"
#include "ui_state.h"
#include "update_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::ReleaseOptions;
using ui_test::Sandbox;
using ui_test::TextOf;

namespace {

bool Advanced(const CUpdateDlg& dlg) {
  return qobject_cast<QCheckBox*>(dlg.Control(idc::kAdvanced))->isChecked();
}

// How far apart two colours are in lightness (0 to 255).
int LightnessGap(const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); }

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    IntroduceToDesktop(*qApp);
    startPalette_ = QApplication::palette();
  }
  void cleanup() { QApplication::setPalette(startPalette_); }

  void windowTakesTheDesktopPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void windowTakesTheDesktopPalette() {
    QFETCH(bool, dark);
    const QPalette desktop =
        dark ? ui_test::DarkDesktopPalette() : ui_test::LightDesktopPalette();
    QApplication::setPalette(desktop);
    Sandbox box;
    // Advanced without a release: the DAT frame blinks.
    box.SaveUser(ui_test::AdvancedWith("", ""));
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    const QColor window = desktop.color(QPalette::Window);
    QCOMPARE(dlg.palette().color(QPalette::Window), window);
    QCOMPARE(dlg.Control(idc::kStatusLine)->palette().color(QPalette::WindowText),
             desktop.color(QPalette::WindowText));
    QVERIFY(dlg.Cues().Flashing());

    // The highlight frame as drawn: its edge stands out from the window.
    auto* frame = qobject_cast<QFrame*>(dlg.Control(idc::kDatFrame));
    frame->show();
    const QImage shot = dlg.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QPoint leftEdge = frame->mapTo(&dlg, QPoint(0, frame->height() / 2));
    const QPoint inside = frame->mapTo(&dlg, QPoint(frame->width() / 2, 1));
    const QPoint outside = frame->mapTo(&dlg, QPoint(-3, frame->height() / 2));
    const QColor edge = shot.pixelColor((QPointF(leftEdge) * ratio).toPoint());
    // Beside the frame: the window's own colour (a style may shade panels).
    QVERIFY(LightnessGap(shot.pixelColor((QPointF(outside) * ratio).toPoint()), window) < 10);
    QVERIFY2(LightnessGap(edge, window) > 120,
             qPrintable(QStringLiteral("frame %1 on window %2").arg(edge.name(), window.name())));
    QVERIFY(LightnessGap(shot.pixelColor((QPointF(inside) * ratio).toPoint()), window) < 10);
  }

  void opensTheReleaseGivenToTheProgram_data() {
    QTest::addColumn<QString>("given");  // relative to the sandbox's work folder
    QTest::newRow("folder") << QStringLiteral("rel");
    QTest::newRow("folder/") << QStringLiteral("rel/");
    QTest::newRow("DAT file") << QStringLiteral("rel/firmware.dat");
    QTest::newRow("absolute folder") << QStringLiteral("%1rel");
  }
  void opensTheReleaseGivenToTheProgram() {
    QFETCH(QString, given);
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    QDir().mkpath(QString::fromStdString(box.Work() + "rel"));
    const std::string dat = ui_test::WriteRelease(box.Work() + "rel", {.buildId = "CPU-9.1"});
    if (given.contains(QStringLiteral("%1"))) given = given.arg(QString::fromStdString(box.Work()));

    // No message is expected; one would be recorded and closed. (The main
    // window is itself modal, so the harness's answerer cannot serve here.)
    QStringList boxes;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
      if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes << message->windowTitle();
        message->done(0);
      }
    });
    closer.start(50);
    CUpdaterApp app(*qApp);
    app.OpenOnStart(given);
    bool ready = false;
    QString target;
    // A real timer, so that the window's own start-up calls come first.
    QTimer::singleShot(50, [&] {
      ready = ui_test::WaitFor([&] {
        return app.mainDialog != nullptr && app.mainDialog->CurrentUiState() == UiState::UiReady &&
               Advanced(*app.mainDialog);
      });
      if (app.mainDialog != nullptr) {
        target = TextOf(*app.mainDialog, idc::kTargetText);
        app.mainDialog->close();
      }
    });
    QCOMPARE(app.Run(), 0);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u',')));
    QVERIFY(ready);
    QCOMPARE(target, QStringLiteral(" CPU-9.1"));
    // Kept as if chosen with the DAT icon.
    const UserSettings saved = box.LoadUser();
    QCOMPARE(saved.Advanced, 1);
    QCOMPARE(saved.DATPath, dat);
  }

  void refusesAMissingReleaseAsTheDatDialogDoes() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    ui_test::ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Ok);
    dlg.OpenRelease(QStringLiteral("no-such-release"));
    QVERIFY(ui_test::WaitFor([&] { return answerer.AllStepsDone(); }));
    QCOMPARE(answerer.Boxes().size(), 1u);
    const ui_test::SeenBox& seen = answerer.Boxes().front();
    QCOMPARE(seen.caption, QStringLiteral("File Error"));
    QVERIFY(seen.text.startsWith(QStringLiteral("DAT FILE ERROR")));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.detail, QString::fromStdString(box.Work() + "no-such-release"));
    QVERIFY(Advanced(dlg));
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO FILES FOUND**"));
    QCOMPARE(TextOf(dlg, idc::kStatusLine), QStringLiteral("Select DAT File"));
    QVERIFY(answerer.Unexpected().isEmpty());
  }

  void asksForTheEmfFilesOfAReleaseWithoutThem() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    QDir().mkpath(QString::fromStdString(box.Work() + "rel"));
    ui_test::WriteRelease(box.Work() + "rel", {.writeEmfs = false});
    CUpdateDlg dlg(ui_test::Resources());
    ui_test::ModalAnswerer answerer;
    answerer.ThenAnswer(QMessageBox::Ok);
    bool emfDialog = false;
    answerer.Then([&](QWidget* modal) {
      emfDialog = qobject_cast<CEmfFileDialog*>(modal) != nullptr;
      qobject_cast<QDialog*>(modal)->reject();
    });
    dlg.OpenRelease(QString::fromStdString(box.Work() + "rel"));
    QVERIFY(ui_test::WaitFor([&] { return answerer.AllStepsDone(); }));
    QCOMPARE(answerer.Boxes().front().caption, QStringLiteral("EMF Error"));
    QVERIFY(answerer.Boxes().front().text.startsWith(QStringLiteral("NO EMF FILES FOUND")));
    QVERIFY(emfDialog);
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO EMF FILES FOUND**"));
    QVERIFY(answerer.Unexpected().isEmpty());
  }

  void basicModeSaysWhereItLooked() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    {
      CUpdateDlg dlg(ui_test::Resources());
      const QWidget* target = dlg.Control(idc::kTargetText);
      // The specified texts stay; the tooltip names the folder.
      QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO FILES FOUND**"));
      QCOMPARE(TextOf(dlg, idc::kStatusLine), QString());
      QVERIFY(target->toolTip().contains(QStringLiteral("No firmware.dat in ") +
                                         QString::fromStdString(box.Work())));
      QVERIFY(target->toolTip().contains(QStringLiteral("tessaran FOLDER")));

      // Advanced mode has its own cues: no tooltip there.
      QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);
      QVERIFY(Advanced(dlg));
      QCOMPARE(target->toolTip(), QString());
    }
    ui_test::WriteRelease(box.Work(), {.writeEmfs = false});
    box.SaveUser(ui_test::BasicMode());
    {
      CUpdateDlg dlg(ui_test::Resources());
      QCOMPARE(TextOf(dlg, idc::kTargetText), QStringLiteral("**NO EMF FILES FOUND**"));
      QVERIFY(dlg.Control(idc::kTargetText)->toolTip().contains(QStringLiteral("EMF files")));
    }
    ui_test::WriteRelease(box.Work());
    {
      CUpdateDlg dlg(ui_test::Resources());
      QCOMPARE(dlg.CurrentUiState(), UiState::UiReady);
      QCOMPARE(dlg.Control(idc::kTargetText)->toolTip(), QString());
    }
  }

 private:
  QPalette startPalette_;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
