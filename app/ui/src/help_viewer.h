// The program's help: an HTML file installed with the program, shown in a
// window of its own at its contents or at a numbered topic.
#pragma once

#include <QString>

class QWidget;

namespace ui {

inline constexpr int kHelpContents = 0;
inline constexpr int kHelpTopicPortSettings = 900;
inline constexpr int kHelpTopicTimeoutSettings = 1000;
inline constexpr int kHelpTopicUpdateStatus = 1100;

// "<directory of the executable>/<its name>.html", or the same name in
// ../share/tessaran beside the executable's directory when only that exists.
QString HelpFilePath();

// Opens (or raises) the help window at the topic (kHelpContents: the
// contents).
void ShowHelp(int topic);

// The topic the help window shows; -1 when it is closed.
int ShownHelpTopic();

// Closes the help window: the program no longer needs it.
void QuitHelp();

}  // namespace ui
