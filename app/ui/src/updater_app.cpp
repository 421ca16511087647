#include "updater_app.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "update_dlg.h"

namespace ui {
namespace {

const QColor kDialogGrey(192, 192, 192);
constexpr const char* kControlStyle = "Fusion";

}  // namespace

AppResources LoadAppResources() {
  AppResources r;
  r.cursors = {QCursor(Qt::ArrowCursor), QCursor(Qt::WaitCursor), QCursor(Qt::BusyCursor)};
  for (int i = 0; i < kAnimationFrameCount; ++i) {
    r.animationFrames[i] = Bitmap(kFirstAnimationFrame + i);
  }
  return r;
}

void ApplyDialogLook(QApplication& application) {
  if (QStyle* style = QStyleFactory::create(QLatin1String(kControlStyle))) {
    application.setStyle(style);
  }
  // A palette generated from the grey, so that the lighter and darker shades
  // of the edges and the greyed text of disabled controls follow it.
  QPalette palette(kDialogGrey);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  application.setPalette(palette);
}

CUpdaterApp::CUpdaterApp(QApplication& application) {
  ApplyDialogLook(application);
  resources_ = LoadAppResources();
}

CUpdaterApp::~CUpdaterApp() = default;

int CUpdaterApp::Run() {
  auto dialog = std::make_unique<CUpdateDlg>(resources_);
  mainDialog = dialog.get();
  dialog->exec();
  mainDialog = nullptr;
  dialog.reset();
  return 0;
}

}  // namespace ui
