/*
 * Shows the program's HTML help in one shared, non-modal window that is created on first use and
 * deletes itself when closed, after which the QPointer helpWindow reads null. ShowHelp creates or
 * reuses the window, ties it to any active modal dialog, shows it and scrolls to the topic's
 * anchor. ShownHelpTopic reports that topic only while the window is visible. The help file is
 * looked for beside the executable, then in a shared folder next to the executable's folder,
 * unless SetHelpFile overrides both; images with the art scheme are loaded from the program's
 * bitmaps by number.
 */
#include "help_viewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "artwork.h"

namespace ui {
namespace {

constexpr const char* kHelpCaption = "Tessaran Help";
constexpr const char* kSharedDir = "/../share/tessaran/";
constexpr const char* kArtScheme = "art";
constexpr QSize kHelpWindowSize(640, 560);

// A text view that finds the program's pictures by their numbers.
class HelpBrowserView : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String(kArtScheme)) {
      bool ok = false;
      // Example: "art:12" has the path "12" and loads picture 12; a path that is not a number, or
      // a null picture, falls back to the normal loader.
      const int resource = name.path().toInt(&ok);
      const QPixmap picture = ok ? Bitmap(resource) : QPixmap();
      if (!picture.isNull()) return picture;
    }
    return QTextBrowser::loadResource(type, name);
  }
};

// The window: a row of buttons over the text.
class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kHelpCaption));
    setWindowIcon(AppIcon());
    resize(kHelpWindowSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* buttons = new QToolBar(this);
    browser_ = new HelpBrowserView(this);
    buttons->addAction(QStringLiteral("&Contents"), this, [this] { Show(kHelpContents); });
    QAction* back = buttons->addAction(QStringLiteral("&Back"), browser_, &QTextBrowser::backward);
    QAction* forward =
        buttons->addAction(QStringLiteral("&Forward"), browser_, &QTextBrowser::forward);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    layout->addWidget(buttons);
    layout->addWidget(browser_);
    const QString path = HelpFilePath();
    // A missing file leaves file_ empty, so every later Show does nothing and the not-found text
    // stays.
    if (QFileInfo::exists(path)) {
      file_ = QUrl::fromLocalFile(path);
    } else {
      browser_->setPlainText(QStringLiteral("The help file %1 was not found.").arg(path));
    }
  }

  QTextBrowser* Browser() const { return browser_; }

  void Show(int topic) {
    if (file_.isEmpty()) return;
    QUrl at = file_;
    at.setFragment(HelpAnchor(topic));
    browser_->setSource(at);
    // The same page again does not move: scroll there in any case.
    browser_->scrollToAnchor(HelpAnchor(topic));
  }

  // Kept beside a modal dialog, so that the dialog does not block it.
  void StayBeside(QWidget* modal) {
    // winId forces the native window to exist, so windowHandle() is not null when the transient
    // parent is set.
    winId();  // the window exists from now on
    // The modal widget's top-level window is used, as a transient parent must be a window; nullptr
    // removes the tie.
    windowHandle()->setTransientParent(modal != nullptr ? modal->window()->windowHandle() : nullptr);
    // When that dialog finishes, the tie is dropped once, so the help window is not left bound to
    // a closed dialog.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      connect(dialog, &QDialog::finished, this, [this] { StayBeside(nullptr); },
              Qt::SingleShotConnection);
    }
  }

 private:
  QTextBrowser* browser_;
  QUrl file_;
};

QPointer<HelpWindow> helpWindow;
int shownTopic = -1;
QString helpFileOverride;

}  // namespace

QString HelpFileFor(const QString& executablePath) {
  const QFileInfo exe(executablePath);
  const QString name = exe.completeBaseName() + QStringLiteral(".html");
  const QString beside = exe.absolutePath() + u'/' + name;
  const QString shared = exe.absolutePath() + QString::fromUtf8(kSharedDir) + name;
  // The shared copy is used only when none lies beside the executable: /a/bin/tessaran looks for
  // /a/bin/tessaran.html, then /a/share/tessaran/tessaran.html.
  return !QFileInfo::exists(beside) && QFileInfo::exists(shared) ? QFileInfo(shared).canonicalFilePath()
                                                                  : beside;
}

QString HelpFilePath() {
  // An empty override counts as none, so SetHelpFile with an empty path brings back the search.
  if (!helpFileOverride.isEmpty()) return helpFileOverride;
  return HelpFileFor(QCoreApplication::applicationFilePath());
}

void SetHelpFile(const QString& path) { helpFileOverride = path; }

QString HelpAnchor(int topic) {
  // kHelpContents maps to "contents", any other topic to "topic" and its number; 7 gives "topic7".
  return topic == kHelpContents ? QStringLiteral("contents") : QStringLiteral("topic%1").arg(topic);
}

void ShowHelp(int topic) {
  if (helpWindow == nullptr) helpWindow = new HelpWindow();
  // Runs on every call, so a window opened from one dialog is tied again to whichever modal dialog
  // is active now.
  helpWindow->StayBeside(QApplication::activeModalWidget());
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
  // Scrolling needs the laid-out document of a shown window.
  helpWindow->Show(topic);
  // Recorded even when the help file is missing and nothing was shown.
  shownTopic = topic;
}

int ShownHelpTopic() { return helpWindow != nullptr && helpWindow->isVisible() ? shownTopic : -1; }

QTextBrowser* HelpBrowser() { return helpWindow != nullptr ? helpWindow->Browser() : nullptr; }

QWidget* HelpWindowWidget() { return helpWindow; }

void QuitHelp() {
  // close() deletes the window through WA_DeleteOnClose, and the QPointer then reads null, so the
  // next ShowHelp builds a new window.
  if (helpWindow != nullptr) helpWindow->close();
  shownTopic = -1;
}

}  // namespace ui
