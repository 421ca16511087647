// The dialogs' layouts, built from their templates with the desktop's font:
// every text fits its control, so nothing is clipped, cut by a wrap or
// covered. CTest runs this at 100 % and at 200 % scale and with a larger
// font.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "about_dlg.h"
#include "dialog_units.h"
#include "engine/result_texts.h"
#include "main_template.h"
#include "password_dlg.h"
#include "settings_dlg.h"
#include "settings_pages.h"
#include "tab_control.h"
#include "ui_harness.h"
#include "update_dlg.h"
#include "update_status_dlg.h"
#include "updater_app.h"

using namespace ui;

namespace {

// Where a label's text does not fit, or "" when it does.
QString LabelOverflow(const QLabel& label) {
  // An empty or hidden label has nothing to clip, so it passes; every passing case returns a null
  // string, which Overflows drops at the end.
  if (label.text().isEmpty() || label.isHidden()) return {};
  // The room is the contents rectangle less the margin on all four sides: a 100x20 contents area
  // with margin 2 leaves 96x16.
  const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                   -label.margin(), -label.margin());
  // The flags copy how the label lays out its text: its alignment, wrapping when word wrap is on,
  // and mnemonics when a buddy is set, so an '&' is measured as an underline, not as a character.
  int flags = static_cast<int>(label.alignment());
  if (label.wordWrap()) flags |= Qt::TextWordWrap;
  if (label.buddy() != nullptr) flags |= Qt::TextShowMnemonic;
  // Measured inside the room, a wrapped text keeps to the room's width and grows downwards, so too
  // many lines fail on height.
  const QRect needed = label.fontMetrics().boundingRect(room, flags, label.text());
  if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
  return QStringLiteral("label \"%1\" needs %2x%3 in %4x%5")
      .arg(label.text())
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

QString ButtonOverflow(const QAbstractButton& button) {
  const QSize hint = button.sizeHint();
  // Push buttons keep some of their hint's side margin to themselves.
  const int slack = qobject_cast<const QPushButton*>(&button) != nullptr ? 8 : 0;
  // Height is judged by one line of the font, not by the hint's height, so a button lower than its
  // hint still passes; a push button with an 83-pixel hint passes at 75 pixels wide.
  if (hint.width() - slack <= button.width() && button.fontMetrics().height() < button.height()) {
    return {};
  }
  return QStringLiteral("button \"%1\" needs %2x%3 in %4x%5")
      .arg(button.text())
      .arg(hint.width())
      .arg(hint.height())
      .arg(button.width())
      .arg(button.height());
}

// The controls of the window itself, shown: not those of the dialogs it
// owns, nor hidden parts such as a tab row's scroll arrows.
template <typename T>
QList<T*> Shown(const QWidget& dialog) {
  QList<T*> shown;
  for (T* w : dialog.findChildren<T*>()) {
    // A child counts only when its own window is the dialog, which leaves out owned dialogs, and
    // when it would be visible with the dialog, so one under a hidden parent is left out too.
    if (w->window() == &dialog && w->isVisibleTo(&dialog)) shown << w;
  }
  return shown;
}

// Each check appends one entry per control, empty when it fits, so the result lists only the
// failures: labels, then buttons, group titles and list items.
QStringList Overflows(const QWidget& dialog) {
  QStringList found;
  for (const QLabel* label : Shown<QLabel>(dialog)) found << LabelOverflow(*label);
  for (const QAbstractButton* b : Shown<QAbstractButton>(dialog)) {
    // Arrow buttons carry no text.
    if (!b->text().isEmpty()) found << ButtonOverflow(*b);
  }
  for (const QGroupBox* group : Shown<QGroupBox>(dialog)) {
    if (group->fontMetrics().horizontalAdvance(group->title()) > group->width()) {
      found << QStringLiteral("group title \"%1\"").arg(group->title());
    }
  }
  for (const QComboBox* list : Shown<QComboBox>(dialog)) {
    // Every item is measured, not only the current one, since any of them may be chosen and shown
    // in the closed list.
    for (int i = 0; i < list->count(); ++i) {
      if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > list->width() - 24) {
        found << QStringLiteral("list item \"%1\"").arg(list->itemText(i));
      }
    }
  }
  // The null strings from fitting controls equal QString() and go here, so an empty list means no
  // overflow.
  found.removeAll(QString());
  return found;
}

// Returns nullptr when the id names no label; callers dereference it, so only label ids may be
// passed.
QLabel* Label(const CUpdateDlg& dlg, int id) { return qobject_cast<QLabel*>(dlg.Control(id)); }

}  // namespace

// Each test builds a dialog, shows it so its layout is in place, and fails with the overflows
// joined line by line.
class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IntroduceToDesktop(*qApp); }

  void mainWindowInBothModesAndWithTheLongestTexts() {
    ui_test::Sandbox box;
    // An indirect-upgrade release, so the rack and slot lists are enabled, and a Basic-mode
    // profile, both written before the window is built.
    ui_test::WriteRelease(box.Work(), {.keys = {{"IndirectUpgrade", "YES"}}});
    box.SaveUser(ui_test::BasicMode());
    CUpdateDlg dlg(ui_test::Resources());
    dlg.show();
    QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));

    // The widest texts the status line, counters and percentage show.
    for (const char* status : {"Waiting for target to verify firmware ...",
                               "Trying to connect at 115200 baud ...",
                               "Erasing FLASH memory on target ...", "Aborting, please wait ..."}) {
      dlg.SetStatusText(QString::fromUtf8(status));
      QCOMPARE(LabelOverflow(*Label(dlg, idc::kStatusLine)), QString());
    }
    // The counters get their widest forms by hand, and the whole window is checked again.
    Label(dlg, idc::kBlocks)->setText(QStringLiteral("99999/99999"));
    Label(dlg, idc::kBytes)->setText(QStringLiteral("9999999/9999999"));
    Label(dlg, idc::kPercent)->setText(QStringLiteral("100%"));
    QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));

    // Clicking Advanced switches modes and shows the hint, so the other layout is checked as well.
    QTest::mouseClick(dlg.Control(idc::kAdvanced), Qt::LeftButton);
    QVERIFY(!dlg.Control(idc::kHint)->isHidden());
    QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));
  }

  void controlsStayInsideTheWindowAndApart() {
    ui_test::Sandbox box;
    CUpdateDlg dlg(ui_test::Resources());
    const QRect inside = dlg.rect();
    // Only direct children are compared, as their geometry is in the window's own coordinates,
    // like its rect; the window need not be shown.
    for (const QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isWindow()) continue;  // the dialogs the window owns
      QVERIFY2(inside.contains(w->geometry()), qPrintable(w->metaObject()->className()));
    }
    // The drop-down lists end above the counters' frame.
    const QRect counters = DialogUnits(dlg.font()).Rect(147, 125, 120, 29);
    for (int id : {idc::kComPort, idc::kRack, idc::kSlot}) {
      QVERIFY(dlg.Control(id)->geometry().bottom() < counters.top());
    }
  }

  void statusDialogWithItsLongestMessages() {
    // Each result is given the same status bytes and target names, so every message form is filled
    // in.
    for (int result : {2, 6, 11, 21, 23}) {
      engine::FailureInputs in;
      in.result = static_cast<engine::UpdateResult>(result);
      in.majorStatus = 19;
      in.minorStatus = 255;
      in.expectedTarget = "47QMX618";
      in.actualTarget = "47QMX619";
      CUpdateStatusDlg dlg(in, nullptr);
      dlg.show();
      QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));
    }
  }

  void settingsDialogOnBothTabs() {
    engine::ConnectionSettings s;
    s.ApplyDescriptor(0, 115200, 600, 600);
    CSettingsDlg dlg(s, nullptr);
    dlg.show();
    const auto* tabs = qobject_cast<const TabControl*>(dlg.Control(idc::kSettingsTabs));
    // The pages fill the tab control's framed area, below the tabs.
    const QRect area = tabs->PageArea().translated(tabs->pos());
    for (int tab : {kPortTab, kTimeoutTab}) {
      dlg.Tabs().setCurrentIndex(tab);
      QCOMPARE(dlg.ShownTab(), tab);
      QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));
      const QRect page = dlg.ShownPage()->geometry();
      // The area shrinks by one pixel on each side, so the page must lie within the frame's line,
      // not on it.
      QVERIFY2(area.adjusted(1, 1, -1, -1).contains(page),
               qPrintable(QStringLiteral("page %1,%2 %3x%4").arg(page.x()).arg(page.y())
                              .arg(page.width()).arg(page.height())));
      for (const QWidget* w : dlg.ShownPage()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY(dlg.ShownPage()->rect().contains(w->geometry()));
      }
    }
    // The longest numbers fit their edits beside the arrows.
    for (int id : {idc::kZvpT1, idc::kEraseSyncDelay}) {
      QLineEdit* edit = dlg.TimeoutPage()->Edit(id);
      edit->setText(QStringLiteral("10000"));
      QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) < edit->width() - 6);
    }
  }

  void aboutBox() {
    CAboutDlg about(ui_test::Resources().animationFrames, nullptr);
    about.show();
    QVERIFY2(Overflows(about).isEmpty(), qPrintable(Overflows(about).join(u'\n')));
    // The frame fits its picture control.
    const QWidget* picture = about.Control(idc::kAboutPicture);
    // deviceIndependentSize divides by the frame's device pixel ratio, so at 200 % the frame is
    // compared in the control's logical pixels; two pixels each way are allowed.
    const QSize frame = ui_test::Resources().animationFrames[0].deviceIndependentSize().toSize();
    QVERIFY(picture->width() >= frame.width() - 2 && picture->height() >= frame.height() - 2);
  }

  void passwordDialog() {
    CPasswordDlg dlg(nullptr, nullptr);
    dlg.show();
    QVERIFY2(Overflows(dlg).isEmpty(), qPrintable(Overflows(dlg).join(u'\n')));
  }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
