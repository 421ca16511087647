// Takes the README's pictures of the windows program: it runs the real main
// window against the stand-in target (its bytes paced like a real line) and
// saves the window when idle, during a transfer and with a failure dialog.
//
//   ui_screenshot_tour <output directory> [file name suffix]
//
// Run it on a real display server (scripts/screenshots.sh uses Xvfb); the
// desktop scale comes from the environment (QT_SCALE_FACTOR).
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "engine/run_state.h"
#include "main_template.h"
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

zvpsim::Scenario PacedTarget() {
  zvpsim::Scenario s;
  s.pacing = true;
  s.eraseMs = 800;
  s.verifyMs = 800;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output directory> [suffix]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  ApplyDialogLook(application);

  ui_test::Sandbox box;
  ui_test::WriteRelease(box.Work(), {.emfs = 2,
                                     .records = 40,
                                     .recordSize = 512,
                                     .buildId = "CPU-7.20.1",
                                     .keys = {{"CanChangeBaud", "YES"}, {"MaxBaud", "38400"}}});
  UserSettings user;
  user.Advanced = 0;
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

  // A whole update; the picture is taken part-way through the transfer.
  ui_test::ModalAnswerer answerer;
  answerer.ThenAnswer(QMessageBox::Yes);
  QTest::mouseClick(dlg.Control(idc::kUpdate), Qt::LeftButton);
  ok &= ui_test::WaitFor([&] { return dlg.UiState() == UiTransferring && PercentShown(dlg) >= 40; },
                         kRunTimeoutMs);
  ok &= Save(GrabScreen(Around(dlg)), out, QStringLiteral("main-transfer"), suffix);
  ok &= ui_test::WaitFor([&] { return answerer.AllStepsDone() && dlg.UiState() == UiReady; },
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
    return 1;
  }
  bool shot = false;
  answerer.Then([&](QWidget* modal) {
    QTest::qWait(300);
    shot = Save(GrabScreen(Around(dlg).united(Around(*modal))), out,
                QStringLiteral("failure-dialog"), suffix);
    qobject_cast<QDialog*>(modal)->accept();
  });
  QTest::mouseClick(dlg.Control(idc::kUpdate), Qt::LeftButton);
  ok &= ui_test::WaitFor([&] { return answerer.AllStepsDone() && dlg.UiState() == UiReady; },
                         kRunTimeoutMs);
  ok &= shot && answerer.Unexpected().isEmpty();
  dlg.close();
  return ok ? 0 : 1;
}
