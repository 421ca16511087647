#include "updater_app.h"

#include <QApplication>

#include "program_version.h"
#include "update_dlg.h"

namespace ui {
namespace {

// The desktop entry's base name, so that the desktop finds its icon.
constexpr const char* kDesktopFileName = "tessaran";

}  // namespace

AppResources LoadAppResources() {
  AppResources r;
  r.cursors = {QCursor(Qt::ArrowCursor), QCursor(Qt::WaitCursor), QCursor(Qt::BusyCursor)};
  for (int i = 0; i < kAnimationFrameCount; ++i) {
    r.animationFrames[i] = Bitmap(kFirstAnimationFrame + i);
  }
  return r;
}

void IntroduceToDesktop(QApplication& application) {
  application.setApplicationVersion(QString::fromUtf8(kProgramVersion));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
}

CUpdaterApp::CUpdaterApp(QApplication& application) {
  IntroduceToDesktop(application);
  resources_ = LoadAppResources();
}

CUpdaterApp::~CUpdaterApp() = default;

int CUpdaterApp::Run() {
  auto dialog = std::make_unique<CUpdateDlg>(resources_);
  mainDialog = dialog.get();
  if (!releasePath_.isEmpty()) {
    // Once the window is up, so that its messages have it as their parent.
    QMetaObject::invokeMethod(
        dialog.get(), [window = dialog.get(), path = releasePath_] { window->OpenRelease(path); },
        Qt::QueuedConnection);
  }
  dialog->exec();
  mainDialog = nullptr;
  dialog.reset();
  return 0;
}

}  // namespace ui
