#include "help_viewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "artwork.h"

namespace ui {
namespace {

constexpr const char* kHelpCaption = "Tessaran Help";
constexpr QSize kHelpWindowSize(560, 480);

QPointer<QTextBrowser> helpWindow;
int shownTopic = -1;

QString Anchor(int topic) {
  return topic == kHelpContents ? QStringLiteral("contents")
                                : QStringLiteral("topic%1").arg(topic);
}

QTextBrowser& HelpWindow() {
  if (helpWindow == nullptr) {
    helpWindow = new QTextBrowser();
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow->setWindowTitle(QString::fromUtf8(kHelpCaption));
    helpWindow->setWindowIcon(AppIcon());
    helpWindow->resize(kHelpWindowSize);
    const QString path = HelpFilePath();
    if (QFileInfo::exists(path)) {
      helpWindow->setSource(QUrl::fromLocalFile(path));
    } else {
      helpWindow->setPlainText(QStringLiteral("The help file %1 was not found.").arg(path));
    }
  }
  return *helpWindow;
}

}  // namespace

QString HelpFilePath() {
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  const QString name = exe.completeBaseName() + QStringLiteral(".html");
  const QString beside = exe.absolutePath() + u'/' + name;
  const QString shared = exe.absolutePath() + QStringLiteral("/../share/tessaran/") + name;
  return !QFileInfo::exists(beside) && QFileInfo::exists(shared) ? shared : beside;
}

void ShowHelp(int topic) {
  QTextBrowser& window = HelpWindow();
  window.show();
  window.raise();
  window.activateWindow();
  // Scrolling needs the laid-out document of a shown window.
  window.scrollToAnchor(Anchor(topic));
  shownTopic = topic;
}

int ShownHelpTopic() { return helpWindow != nullptr && helpWindow->isVisible() ? shownTopic : -1; }

void QuitHelp() {
  if (helpWindow != nullptr) helpWindow->close();
  shownTopic = -1;
}

}  // namespace ui
