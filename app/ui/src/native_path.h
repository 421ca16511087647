// File names between Qt's strings and the byte strings of the firmware code.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace ui {

inline std::string ToNativePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

inline QString FromNativePath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace ui
