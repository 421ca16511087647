// The main window's cues: the file icons' images and tooltips in each state,
// the blinking frames, the animation's frame sequences and the cursors; and
// the About box with its own animation. The timers are driven tick by tick
// through the windows' timer handlers; one test per window lets the real
// timers run for a few ticks.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "about_dlg.h"
#include "artwork.h"
#include "main_cues.h"
#include "main_template.h"
#include "ui_harness.h"
#include "ui_state.h"
#include "update_dlg.h"
#include "updater_app.h"

using namespace ui;
using ui_test::Sandbox;
using ui_test::AdvancedWith;
using Cues = MainWindowCues;

namespace {

// Same picture: the images compare equal pixel by pixel.
bool Shows(const QWidget* picture, int resource) {
  const auto* label = qobject_cast<const QLabel*>(picture);
  return label != nullptr && label->pixmap().toImage() == Bitmap(resource).toImage();
}

// The animation picture shows frame `index` of the shared frames.
bool ShowsFrame(const CUpdateDlg& dlg, int index) {
  const auto* label = qobject_cast<const QLabel*>(dlg.Control(idc::kAnimation));
  return label->pixmap().cacheKey() == ui_test::Resources().animationFrames[index].cacheKey();
}

// The tooltip that hovering over `control` shows; empty when none.
QString TooltipOf(QWidget* control) {
  QToolTip::hideText();
  if (!ui_test::WaitFor([] { return !QToolTip::isVisible(); }, 2000)) return "(tip stays)";
  const QPoint inside = control->rect().center();
  QHelpEvent hover(QEvent::ToolTip, inside, control->mapToGlobal(inside));
  QApplication::sendEvent(control, &hover);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

bool Visible(const CUpdateDlg& dlg, int id) { return dlg.Control(id)->isVisibleTo(&dlg); }

// A release in `dir`; its EMF files only if `withEmfs`.
std::string Release(const Sandbox& box, const std::string& dir, bool withEmfs = true) {
  return ui_test::WriteRelease(box.MakeDir(dir), {.writeEmfs = withEmfs});
}

// The main window shown in Advanced mode with no DAT file chosen, beside a
// whole release and one whose EMF files are missing.
struct AdvancedWindow {
  Sandbox box;
  const std::string dat = Release(box, "release");
  const std::string bare = Release(box, "bare", false);
  std::unique_ptr<CUpdateDlg> dlg;

  AdvancedWindow() {
    box.SaveUser(AdvancedWith("", ""));
    dlg = std::make_unique<CUpdateDlg>(ui_test::Resources());
    dlg->show();
  }
};

}  // namespace

class CuesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IntroduceToDesktop(*qApp); }

  void iconImagesEnablingAndTooltipsFollowTheFiles() {
    AdvancedWindow window;
    CUpdateDlg& dlg = *window.dlg;
    const std::string& dat = window.dat;
    const std::string& bare = window.bare;
    QWidget* datIcon = dlg.Control(idc::kDatIcon);
    QWidget* emfIcon = dlg.Control(idc::kEmfIcon);

    // No DAT file.
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QVERIFY(Shows(datIcon, kDatNotChosen));
    QVERIFY(Shows(emfIcon, kEmfUnavailable));
    QVERIFY(!emfIcon->isEnabled());
    QCOMPARE(TooltipOf(datIcon), QStringLiteral("Click here to select DAT file"));
    // A disabled icon still shows its tip.
    QCOMPARE(TooltipOf(emfIcon),
             QStringLiteral("First, click on the icon above to select a valid DAT file"));

    // A valid DAT file whose EMF files are missing.
    dlg.Descriptor().Parse(bare);
    dlg.Descriptor().CheckEmfFiles(firmware_dir(bare));
    dlg.SetUiState(UiState::UiNotReady);
    QVERIFY(Shows(datIcon, kDatChosen));
    QVERIFY(Shows(emfIcon, kEmfNotChosen));
    QVERIFY(emfIcon->isEnabled());
    QCOMPARE(TooltipOf(datIcon), QString::fromStdString(bare));
    QCOMPARE(TooltipOf(emfIcon), QStringLiteral("Click here to select EMF file"));

    // Both chosen.
    dlg.Descriptor().Parse(dat);
    dlg.Descriptor().CheckEmfFiles(firmware_dir(dat));
    dlg.SetUiState(UiState::UiReady);
    QVERIFY(Shows(datIcon, kDatChosen));
    QVERIFY(Shows(emfIcon, kEmfChosen));
    QCOMPARE(TooltipOf(datIcon), QString::fromStdString(dat));
    QCOMPARE(TooltipOf(emfIcon), QString::fromStdString(firmware_dir(dat)));

    // The running states leave the images alone.
    dlg.SetUiState(UiState::UiConnecting);
    QVERIFY(Shows(emfIcon, kEmfChosen));
    dlg.SetUiState(UiState::UiReady);

    // Other controls show no tip.
    for (int id : {idc::kHelp, idc::kUpdate, idc::kAnimation, idc::kStatusLine}) {
      QCOMPARE(TooltipOf(dlg.Control(id)), QString());
      QCOMPARE(FileIconTooltip(id, dlg.Descriptor()), QString());
    }
  }

  void theFrameAroundTheIconNeedingAttentionBlinks() {
    AdvancedWindow window;
    CUpdateDlg& dlg = *window.dlg;
    const std::string& dat = window.dat;
    const std::string& bare = window.bare;
    const Cues& cues = dlg.Cues();
    auto& cuesToTick = const_cast<Cues&>(cues);

    // No DAT file: the DAT frame, every 500 ms.
    QVERIFY(cues.Flashing());
    QVERIFY(!cues.FlashTarget());
    QVERIFY(cues.Timers().IsRunning(Cues::kTimerFlashDat));
    QCOMPARE(cues.Timers().Period(Cues::kTimerFlashDat), 500);
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerFlashEmf));
    QVERIFY(!Visible(dlg, idc::kDatFrame));
    cuesToTick.OnTimer(Cues::kTimerFlashDat);
    QVERIFY(Visible(dlg, idc::kDatFrame));
    QVERIFY(!Visible(dlg, idc::kEmfFrame));
    cuesToTick.OnTimer(Cues::kTimerFlashDat);
    QVERIFY(!Visible(dlg, idc::kDatFrame));
    cuesToTick.OnTimer(Cues::kTimerFlashDat);
    QVERIFY(Visible(dlg, idc::kDatFrame));
    // The icons lie above the frames.
    QVERIFY(dlg.childAt(dlg.Control(idc::kDatIcon)->geometry().center()) ==
            dlg.Control(idc::kDatIcon));

    // Another state change with the same target leaves the blinking as it is.
    dlg.SetUiState(UiState::UiNotReady);
    QVERIFY(Visible(dlg, idc::kDatFrame));

    // A valid DAT file without EMF files: the EMF frame blinks instead; the
    // shown state goes on, so its first tick hides the hidden frame.
    dlg.Descriptor().Parse(bare);
    dlg.Descriptor().CheckEmfFiles(firmware_dir(bare));
    dlg.SetUiState(UiState::UiNotReady);
    QVERIFY(cues.FlashTarget());
    QVERIFY(cues.Timers().IsRunning(Cues::kTimerFlashEmf));
    QCOMPARE(cues.Timers().Period(Cues::kTimerFlashEmf), 500);
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerFlashDat));
    QVERIFY(!Visible(dlg, idc::kDatFrame));
    QVERIFY(!Visible(dlg, idc::kEmfFrame));
    QVERIFY(cues.FrameShown());
    cuesToTick.OnTimer(Cues::kTimerFlashEmf);
    QVERIFY(!Visible(dlg, idc::kEmfFrame));
    cuesToTick.OnTimer(Cues::kTimerFlashEmf);
    QVERIFY(Visible(dlg, idc::kEmfFrame));
    QVERIFY(!Visible(dlg, idc::kDatFrame));

    // Both chosen: the blinking ends and both frames are hidden.
    dlg.Descriptor().Parse(dat);
    dlg.Descriptor().CheckEmfFiles(firmware_dir(dat));
    dlg.SetUiState(UiState::UiReady);
    QVERIFY(!cues.Flashing());
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerFlashDat));
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerFlashEmf));
    QVERIFY(!Visible(dlg, idc::kDatFrame));
    QVERIFY(!Visible(dlg, idc::kEmfFrame));
  }

  void noBlinkingWithoutAdvancedAndNoneAfterSwitchingItOff() {
    Sandbox box;
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    QCOMPARE(dlg.CurrentUiState(), UiState::UiNotReady);
    QVERIFY(!dlg.Cues().Flashing());
    QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);  // on: no DAT file
    QVERIFY(dlg.Cues().Timers().IsRunning(Cues::kTimerFlashDat));
    const_cast<Cues&>(dlg.Cues()).OnTimer(Cues::kTimerFlashDat);
    QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);  // off again
    QVERIFY(!dlg.Cues().Flashing());
    QVERIFY(!dlg.Cues().Timers().IsRunning(Cues::kTimerFlashDat));
    QVERIFY(dlg.Control(idc::kDatFrame)->isHidden());
  }

  void animationRunsBackAndForthWhileConnectingAndThroughAllFramesWhileTransferring() {
    Sandbox box;
    ui_test::WriteRelease(box.Work());
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    const Cues& cues = dlg.Cues();
    auto& ticker = const_cast<Cues&>(cues);
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerAnimation));

    const auto run = [&](int ticks) {
      QList<int> frames;
      for (int i = 0; i < ticks; ++i) {
        ticker.OnTimer(Cues::kTimerAnimation);
        frames << cues.AnimFrame();
        if (!ShowsFrame(dlg, cues.AnimFrame())) frames << -1;  // the picture lags
      }
      return frames;
    };

    dlg.SetUiState(UiState::UiConnecting);
    QVERIFY(cues.Timers().IsRunning(Cues::kTimerAnimation));
    QCOMPARE(cues.Timers().Period(Cues::kTimerAnimation), 100);
    QCOMPARE(dlg.cursor().shape(), Qt::BusyCursor);
    // A full turn is 18 ticks; each end frame shows once.
    QCOMPARE(run(20), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}));

    dlg.SetUiState(UiState::UiTransferring);
    QVERIFY(cues.Timers().IsRunning(Cues::kTimerAnimation));
    QList<int> all;
    for (int i = 3; i < 33; ++i) all << i % 30;
    QCOMPARE(run(30), all);  // from frame 2 on, all 30 in turn
    QCOMPARE(run(13), (QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // Aborting runs back and forth again: a frame above 9 turns into 8,
    // going down.
    dlg.SetUiState(UiState::UiAborting);
    QCOMPARE(run(4), (QList<int>{8, 7, 6, 5}));

    // The end: the timer stops and the picture keeps its frame.
    dlg.SetUiState(UiState::UiReady);
    QCOMPARE(dlg.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerAnimation));
    QVERIFY(ShowsFrame(dlg, 5));
    // The next update goes on where this one stopped.
    dlg.SetUiState(UiState::UiConnecting);
    QCOMPARE(run(2), (QList<int>{4, 3}));
    dlg.SetUiState(UiState::UiNotReady);
    QVERIFY(!cues.Timers().IsRunning(Cues::kTimerAnimation));
  }

  void theAnimationTimerReallyTicks() {
    Sandbox box;
    ui_test::WriteRelease(box.Work());
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    const int before = dlg.Cues().AnimFrame();
    dlg.SetUiState(UiState::UiConnecting);
    QVERIFY(ui_test::WaitFor([&] { return dlg.Cues().AnimFrame() >= before + 2; }, 2000));
    QVERIFY(ShowsFrame(dlg, dlg.Cues().AnimFrame()));
    dlg.SetUiState(UiState::UiReady);
    const int stopped = dlg.Cues().AnimFrame();
    QTest::qWait(250);
    QCOMPARE(dlg.Cues().AnimFrame(), stopped);
  }

  void aboutBoxCyclesThroughAllFramesAndStopsWhenClosed_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "Escape";
  }
  void aboutBoxCyclesThroughAllFramesAndStopsWhenClosed() {
    QFETCH(QString, how);
    const auto& frames = ui_test::Resources().animationFrames;
    CAboutDlg about(frames, nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("About ..."));
    QVERIFY(qobject_cast<QLabel*>(about.Control(idc::kAboutVersion))->text().contains("2.0.0.2"));
    auto* picture = qobject_cast<QLabel*>(about.Control(idc::kAboutPicture));
    QCOMPARE(picture->pixmap().cacheKey(), frames[0].cacheKey());
    QVERIFY(about.Timers().IsRunning(CAboutDlg::kTimerAnimation));
    QCOMPARE(about.Timers().Period(CAboutDlg::kTimerAnimation), 100);
    // From frame 1 through all 30 and round to 0.
    for (int tick = 1; tick <= 31; ++tick) {
      about.OnTimer(CAboutDlg::kTimerAnimation);
      QCOMPARE(about.AnimFrame(), tick % 30);
      QCOMPARE(picture->pixmap().cacheKey(), frames[tick % 30].cacheKey());
    }
    if (how == "OK") {
      QTest::mouseClick(about.Control(idc::kAboutOk), Qt::LeftButton);
    } else if (how == "close") {
      QVERIFY(about.close());
    } else {
      QTest::keyClick(&about, Qt::Key_Escape);
    }
    QVERIFY(!about.isVisible());
    QVERIFY(!about.Timers().IsRunning(CAboutDlg::kTimerAnimation));
  }

  void aboutItemOfTheMainWindowOpensTheAnimatedAboutBox() {
    Sandbox box;
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    ui_test::ModalAnswerer answerer;
    QString title;
    int framesSeen = 0;
    answerer.Then([&](QWidget* modal) {
      auto* about = qobject_cast<CAboutDlg*>(modal);
      if (about == nullptr) {
        modal->close();
        return;
      }
      title = about->windowTitle();
      // Its own timer moves the picture on.
      ui_test::WaitFor([&] { return about->AnimFrame() >= 2; }, 2000);
      framesSeen = about->AnimFrame();
      QTest::mouseClick(about->Control(idc::kAboutOk), Qt::LeftButton);
    });
    // About comes first, the serial ports after it.
    QCOMPARE(dlg.actions().size(), 2);
    dlg.actions().front()->trigger();
    QVERIFY(answerer.AllStepsDone());
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(title, QStringLiteral("About ..."));
    QVERIFY(framesSeen >= 2);
  }

 private:
  static std::string firmware_dir(const std::string& datPath) {
    return datPath.substr(0, datPath.rfind('/'));
  }
};

QTEST_MAIN(CuesTest)
#include "cues_test.moc"
