// Takes the README's pictures of the windows program: it runs the real main
// window against the stand-in target (its bytes paced like a real line) and
// saves the window when idle, during a transfer and with a failure dialog;
// then in Advanced mode with a blinking frame and a tooltip, the settings
// dialog on both tabs, the About box, the Serial ports dialog, the help window, and a sheet of the
// program's pictures at the scale it runs at. With "dark" it takes the main
// window, Advanced mode, the settings and the About box on a dark desktop
// palette instead.
//
//   ui_screenshot_tour <output directory> [file name suffix] [dark]
//
// Run it on a real display server (scripts/screenshots.sh uses Xvfb); the
// desktop scale comes from the environment (QT_SCALE_FACTOR).
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QComboBox>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>
#include <cstdio>

#include "about_dlg.h"
#include "artwork.h"
#include "engine/run_state.h"
#include "help_viewer.h"
#include "main_cues.h"
#include "main_template.h"
#include "serial_ports_dlg.h"
#include "settings_dlg.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"
#include "zvpsim/simulator.h"

using namespace ui;

namespace {

constexpr int kComPort = 1;
constexpr int kRunTimeoutMs = 120000;
// The screen's pixels under `area` (logical coordinates): the windows with
// their frames, as the window manager draws them.
QPixmap GrabScreen(const QRect& area) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

QRect Around(const QWidget& window) { return window.frameGeometry(); }

bool Save(const QPixmap& picture, const QString& dir, const QString& name, const QString& suffix) {
  const QString path = dir + u'/' + name + suffix + QStringLiteral(".png");
  const bool saved = picture.save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

int PercentShown(const CUpdateDlg& dlg) {
  return qobject_cast<QLabel*>(dlg.Control(idc::kPercent))->text().chopped(1).toInt();
}

// A tip over the control, as hovering shows it.
void HoverTip(QWidget* control) {
  const QPoint inside = control->rect().bottomRight() - QPoint(2, 2);
  QHelpEvent hover(QEvent::ToolTip, inside, control->mapToGlobal(inside));
  QApplication::sendEvent(control, &hover);
}

// Advanced mode with a valid DAT file whose EMF files are missing: the EMF
// icon's frame blinks; the picture is taken while it shows, with the EMF
// icon's tip.
bool ShootAdvanced(CUpdateDlg& dlg, const ui_test::Sandbox& box, const QString& out,
                   const QString& suffix) {
  const std::string dat = ui_test::WriteRelease(box.MakeDir("release-7.30"),
                                                {.buildId = "CPU-7.30.0", .writeEmfs = false});
  QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);
  dlg.Descriptor().Parse(dat);
  dlg.Descriptor().CheckEmfFiles(dat.substr(0, dat.rfind('/')));
  dlg.SetUiState(UiState::UiNotReady);
  bool ok = ui_test::WaitFor([&] { return dlg.Control(idc::kEmfFrame)->isVisible(); }, 3000);
  HoverTip(dlg.Control(idc::kEmfIcon));
  QTest::qWait(200);
  ok &= Save(GrabScreen(Around(dlg)), out, QStringLiteral("main-advanced"), suffix);
  // Back to the release in the working directory.
  QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);
  return ok && dlg.CurrentUiState() == UiState::UiReady;
}

// The settings dialog, opened with its button, on both tabs.
bool ShootSettings(CUpdateDlg& dlg, const QString& out, const QString& suffix) {
  ui_test::ModalAnswerer answerer;
  bool shot = false;
  answerer.Then([&](QWidget* modal) {
    auto* settings = qobject_cast<CSettingsDlg*>(modal);
    if (settings == nullptr) return;
    QTest::qWait(300);
    shot = Save(GrabScreen(Around(*settings)), out, QStringLiteral("settings-port"), suffix);
    settings->Tabs().setCurrentIndex(kTimeoutTab);
    QTest::qWait(300);
    shot &= Save(GrabScreen(Around(*settings)), out, QStringLiteral("settings-timeout"), suffix);
    settings->reject();
  });
  QTest::mouseClick(dlg.Control(idc::kSettings), Qt::LeftButton);
  return shot && answerer.Unexpected().isEmpty();
}

// The About box from the window's menu, its animation under way.
bool ShootAbout(CUpdateDlg& dlg, const QString& out, const QString& suffix) {
  ui_test::ModalAnswerer answerer;
  bool shot = false;
  answerer.Then([&](QWidget* modal) {
    auto* about = qobject_cast<CAboutDlg*>(modal);
    if (about == nullptr) return;
    ui_test::WaitFor([&] { return about->AnimFrame() == 7; }, 5000);
    shot = Save(GrabScreen(Around(*about)), out, QStringLiteral("about"), suffix);
    about->accept();
  });
  dlg.OnAboutClicked();
  return shot && answerer.Unexpected().isEmpty();
}

// The Serial ports dialog with the stand-in target's line offered as an
// adapter and assigned to COM2; the mapping is removed again afterwards.
bool ShootSerialPorts(CUpdateDlg& dlg, const std::string& device, const QString& out,
                      const QString& suffix) {
  serial::SerialAdapter adapter;
  adapter.node = device;
  adapter.product = "zvp-sim stand-in target";
  adapter.driver = "pty";
  CSerialPortsDlg dialog(4, &dlg, [&] { return std::vector<serial::SerialAdapter>{adapter}; });
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return false;
  dialog.Adapters()->setCurrentItem(dialog.Adapters()->topLevelItem(0));
  dialog.ComChoice()->setCurrentIndex(1);
  dialog.AssignSelected();
  QTest::qWait(300);
  const bool shot = Save(GrabScreen(Around(dialog)), out, QStringLiteral("serial-ports"), suffix);
  dialog.RemoveMapping();
  dialog.accept();
  return shot;
}

// The help window at its contents and at the failure topic.
bool ShootHelp(const QString& out, const QString& suffix) {
  SetHelpFile(QStringLiteral(TESSARAN_HELP_SOURCE));
  ShowHelp(kHelpContents);
  QWidget* help = HelpWindowWidget();
  help->resize(600, 460);
  help->move(40, 40);
  QTest::qWait(400);
  bool ok = Save(GrabScreen(Around(*help)), out, QStringLiteral("help-contents"), suffix);
  ShowHelp(kHelpTopicUpdateStatus);
  QTest::qWait(300);
  ok &= Save(GrabScreen(Around(*help)), out, QStringLiteral("help-status"), suffix);
  QuitHelp();
  return ok;
}

// The program's pictures on one sheet, as drawn at this scale.
bool SaveArtworkSheet(const QString& out, const QString& suffix) {
  const qreal ratio = qGuiApp->devicePixelRatio();
  constexpr int kGap = 12;
  const QList<int> icons = {kDatNotChosen, kDatChosen, kEmfUnavailable, kEmfNotChosen, kEmfChosen,
                            kFailureIcon, kPortPageIcon, kTimeoutPageIcon, kAppIcon};
  QPixmap sheet(QSize(6 * (73 + kGap) + kGap, 34 + 80 * 2 + 4 * kGap) * ratio);
  sheet.setDevicePixelRatio(ratio);
  sheet.fill(QColor(192, 192, 192));
  QPainter p(&sheet);
  int x = kGap;
  for (int id : icons) {
    const QPixmap icon = Bitmap(id);
    p.drawPixmap(x, kGap, icon);
    x += icon.deviceIndependentSize().toSize().width() + kGap;
  }
  for (int i = 0; i < 12; ++i) {
    const int col = i % 6, row = i / 6;
    p.drawPixmap(kGap + col * (73 + kGap), 34 + 2 * kGap + row * (80 + kGap),
                 Bitmap(kFirstAnimationFrame + i * 5 / 2));
  }
  p.end();
  return Save(sheet, out, QStringLiteral("artwork"), suffix);
}

zvpsim::Scenario PacedTarget() {
  zvpsim::Scenario s;
  s.pacing = true;
  s.eraseMs = 800;
  s.verifyMs = 800;
  return s;
}

// A whole update, the picture taken part-way through the transfer, then a
// failed one with its dialog.
bool ShootRuns(CUpdateDlg& dlg, std::unique_ptr<zvpsim::Simulator>& target, const QString& out,
               const QString& suffix) {
  bool ok = true;
  std::string error;
  // A whole update; the picture is taken part-way through the transfer.
  ui_test::ModalAnswerer answerer;
  answerer.ThenAnswer(QMessageBox::Yes);
  QTest::mouseClick(dlg.Control(idc::kUpdate), Qt::LeftButton);
  ok &= ui_test::WaitFor(
      [&] { return dlg.CurrentUiState() == UiState::UiTransferring && PercentShown(dlg) >= 40; },
      kRunTimeoutMs);
  ok &= Save(GrabScreen(Around(dlg)), out, QStringLiteral("main-transfer"), suffix);
  ok &= ui_test::WaitFor(
      [&] { return answerer.AllStepsDone() && dlg.CurrentUiState() == UiState::UiReady; },
      kRunTimeoutMs);

  // A failure: the target refuses the tenth record.
  target.reset();
  zvpsim::Scenario failing = PacedTarget();
  zvpsim::Fault fault;
  fault.kind = zvpsim::FaultKind::kErrorReply;
  fault.record = 10;
  fault.major = 19;
  fault.minor = 0xFD;
  failing.faults.push_back(fault);
  target = std::make_unique<zvpsim::Simulator>(failing);
  if (target->Start(kComPort, &error) != 0) {
    std::fprintf(stderr, "stand-in target: %s\n", error.c_str());
    return false;
  }
  bool shot = false;
  answerer.Then([&](QWidget* modal) {
    QTest::qWait(300);
    shot = Save(GrabScreen(Around(dlg).united(Around(*modal))), out,
                QStringLiteral("failure-dialog"), suffix);
    qobject_cast<QDialog*>(modal)->accept();
  });
  QTest::mouseClick(dlg.Control(idc::kUpdate), Qt::LeftButton);
  ok &= ui_test::WaitFor(
      [&] { return answerer.AllStepsDone() && dlg.CurrentUiState() == UiState::UiReady; },
      kRunTimeoutMs);
  ok &= shot && answerer.Unexpected().isEmpty();

  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output directory> [suffix] [dark]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const bool dark = argc > 3 && QByteArray(argv[3]) == "dark";
  IntroduceToDesktop(application);
  if (dark) QApplication::setPalette(ui_test::DarkDesktopPalette());

  ui_test::Sandbox box;
  ui_test::WriteRelease(box.Work(), {.emfs = 2,
                                     .records = 40,
                                     .recordSize = 512,
                                     .buildId = "CPU-7.20.1",
                                     .keys = {{"CanChangeBaud", "YES"}, {"MaxBaud", "38400"}}});
  UserSettings user = ui_test::BasicMode();
  user.ComPort = kComPort - 1;
  box.SaveUser(user);

  auto target = std::make_unique<zvpsim::Simulator>(PacedTarget());
  std::string error;
  if (target->Start(kComPort, &error) != 0) {
    std::fprintf(stderr, "stand-in target: %s\n", error.c_str());
    return 1;
  }

  CUpdateDlg dlg(ui_test::Resources());
  dlg.move(40, 40);
  dlg.show();
  bool ok = QTest::qWaitForWindowExposed(&dlg);
  QTest::qWait(300);
  ok &= Save(GrabScreen(Around(dlg)), out, QStringLiteral("main-idle"), suffix);

  if (!dark) ok &= ShootRuns(dlg, target, out, suffix);
  ok &= ShootAdvanced(dlg, box, out, suffix);
  ok &= ShootSettings(dlg, out, suffix);
  ok &= ShootAbout(dlg, out, suffix);
  if (!dark) {
    ok &= ShootSerialPorts(dlg, target->DevicePath(), out, suffix);
    ok &= ShootHelp(out, suffix);
    ok &= SaveArtworkSheet(out, suffix);
  }
  dlg.close();
  return ok ? 0 : 1;
}
