// Message boxes: plain text, the caption and icon given, owned by a window.
#pragma once

#include <QMessageBox>

#include "engine/message_box.h"

namespace ui {

QMessageBox::StandardButton ShowPlainMessageBox(QWidget* owner, const QString& caption,
                                           const QString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& detail = QString());

// A box the update engine asks for.
engine::MessageBoxAnswer ShowEngineMessageBox(QWidget* owner, const engine::MessageBoxRequest& box);

}  // namespace ui
