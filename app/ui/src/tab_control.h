// A tab control: a row of tabs over a framed area. The pages that the area
// shows are the owner's own windows, placed over it; the control only
// offers the tabs.
#pragma once

#include <QWidget>

class QTabBar;

namespace ui {

class TabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);

  QTabBar& Tabs() const { return *tabs_; }
  // The framed area below the tabs, in the control's coordinates.
  QRect PageArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTabBar* tabs_;
};

}  // namespace ui
