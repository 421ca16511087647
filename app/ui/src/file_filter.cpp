/*
 * Converts bar-separated description and pattern pairs into Qt name filters, rewriting each
 * pattern list into Qt's space-separated form.
 */
#include "file_filter.h"

#include <QRegularExpression>

namespace ui {
namespace {

// Example: "*.dat; *.*" becomes "*.dat *".
QString QtPatterns(const QString& patterns) {
  QStringList out;
  for (QString p : patterns.split(u';', Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    // Qt separates patterns with spaces; '?' stands in for a space.
    p.replace(u' ', u'?');
    out << p;
  }
  return out.join(u' ');
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u'|');
  QStringList filters;
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  // Parts are read two at a time; a trailing description with no pattern after it is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // "||" ends the list
    QString description = parts[i];
    // Example: "DAT Files (*.dat)" with "*.dat" becomes "DAT Files (*.dat)", so the patterns are
    // not shown twice.
    description.remove(trailingPatterns);
    filters << description + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + u')';
  }
  return filters;
}

}  // namespace ui
