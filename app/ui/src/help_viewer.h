// The program's help: an HTML file installed with the program, shown in a
// window of its own at its contents or at a numbered topic. The help file
// may show the program's own pictures with <img src="art:NUMBER">.
#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

namespace ui {

inline constexpr int kHelpContents = 0;
inline constexpr int kHelpTopicPortSettings = 900;
inline constexpr int kHelpTopicTimeoutSettings = 1000;
inline constexpr int kHelpTopicUpdateStatus = 1100;
inline constexpr int kHelpTopicSerialPorts = 1200;

// The help file of the program at `executablePath`: "<its name>.html" in
// the executable's directory (the build tree), else the same name in
// ../share/tessaran beside it (an installation). The first when neither
// exists.
QString HelpFileFor(const QString& executablePath);

// The help file of this program; SetHelpFile overrides it (tests, whose
// programs have other names).
QString HelpFilePath();
void SetHelpFile(const QString& path);

// The anchor of a topic in the help file ("contents", "topic900", ...).
QString HelpAnchor(int topic);

// Opens (or raises) the help window at the topic (kHelpContents: the
// contents). Opened from a modal dialog, the window stays usable beside it.
void ShowHelp(int topic);

// The topic the help window was last opened at; -1 when it is closed.
int ShownHelpTopic();

// The help window's text view while the window exists, else null.
QTextBrowser* HelpBrowser();
QWidget* HelpWindowWidget();

// Closes the help window: the program no longer needs it.
void QuitHelp();

}  // namespace ui
