#include "message_boxes.h"

namespace ui {

QMessageBox::StandardButton ShowPlainMessageBox(QWidget* owner, const QString& caption,
                                           const QString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& detail) {
  QMessageBox box(icon, caption, text, buttons, owner);
  box.setTextFormat(Qt::PlainText);
  // What exactly was wrong (a file, a record) goes below the fixed text.
  if (!detail.isEmpty()) box.setDetailedText(detail);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

engine::MessageBoxAnswer ShowEngineMessageBox(QWidget* owner, const engine::MessageBoxRequest& box) {
  const bool yesNo = box.buttons == engine::MessageBoxButtons::YesNo;
  // The engine asks only for the exclamation icon.
  const QMessageBox::StandardButton answer =
      ShowPlainMessageBox(owner, QString::fromStdString(box.caption), QString::fromStdString(box.text),
                     QMessageBox::Warning,
                     yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  switch (answer) {
    case QMessageBox::Yes:
      return engine::MessageBoxAnswer::Yes;
    case QMessageBox::No:
      return engine::MessageBoxAnswer::No;
    default:
      // A Yes/No box closed some other way counts as No.
      return yesNo ? engine::MessageBoxAnswer::No : engine::MessageBoxAnswer::Ok;
  }
}

}  // namespace ui
